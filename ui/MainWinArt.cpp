#include "ui/MainWinArt.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>

// The artwork lives in the static core library, so its resources are registered by hand,
// once, from outside any namespace as Qt requires.
static void RegisterMainWinArt() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(mainwin);
    return true;
  }();
  (void)registered;
}

QIcon MainWinPicture(const QString& name, int size) {
  RegisterMainWinArt();
  static QHash<QString, QIcon> cache;
  const QString key = name + QLatin1Char('@') + QString::number(size);
  if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;
  QSvgRenderer renderer(QStringLiteral(":/mainwin/%1.svg").arg(name));
  QIcon icon;
  if (renderer.isValid()) {
    for (const int scale : {1, 2}) {
      QImage image(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      renderer.render(&painter);
      painter.end();
      QPixmap pixmap = QPixmap::fromImage(image);
      pixmap.setDevicePixelRatio(scale);
      // The same picture on a selected row: the generated tint would muddy the colours.
      icon.addPixmap(pixmap, QIcon::Normal);
      icon.addPixmap(pixmap, QIcon::Selected);
    }
  }
  cache.insert(key, icon);
  return icon;
}

QIcon FormatPicture(int image_index) {
  static const std::array<const char*, 5> names = {"format-wav", "format-mp3", "format-wma",
                                                   "format-ogg", "format-cdtrack"};
  if (image_index < 0 || image_index >= static_cast<int>(names.size())) return {};
  return MainWinPicture(QString::fromLatin1(names[image_index]), FormatPictureSize);
}
