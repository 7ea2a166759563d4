#include "ui/TagDlgArt.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

// The artwork lives in the static core library, so its resources are registered by hand,
// once, from outside any namespace as Qt requires.
static void RegisterTagDlgArt() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(tagdlg);
    return true;
  }();
  (void)registered;
}

QPixmap TagBanner(qreal device_pixel_ratio) {
  RegisterTagDlgArt();
  const int scale = device_pixel_ratio > 1 ? 2 : 1;
  QImage image(TagBannerWidth * scale, TagBannerHeight * scale,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/tagdlg/tag-banner.svg"));
  if (renderer.isValid()) {
    QPainter painter(&image);
    renderer.render(&painter);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}
