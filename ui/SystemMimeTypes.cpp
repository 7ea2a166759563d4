/*
 * Asks the MIME database by extension alone, using a file name such as "file.mp3". The default
 * type counts as unknown.
 */
#include "ui/SystemMimeTypes.h"

#include <QMimeDatabase>

std::string SystemMimeTypeOf(const std::string& extension) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString("file" + extension),
                                                         QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() ? type.name().toStdString() : std::string();
}
