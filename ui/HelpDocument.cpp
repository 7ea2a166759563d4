/*
 * Opens the help file, named after the given program folder, with the desktop's viewer.
 */
#include "ui/HelpDocument.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/Paths.h"

void OpenHelpDocument(const std::string& program_folder) {
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(QString::fromStdString(program_folder + HelpFileName)));
}
