// Build step: renders the application icon's SVG into the PNG sizes of the hicolor theme.
//   render_icon ICON.svg THEME_FOLDER SIZE...
// writes THEME_FOLDER/SIZExSIZE/apps/<name of ICON>.png for every size.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: render_icon ICON.svg THEME_FOLDER SIZE...\n");
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName();
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    const QString folder =
        QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (size <= 0 || !QDir().mkpath(folder) || !image.save(folder + "/" + name + ".png")) {
      std::fprintf(stderr, "render_icon: cannot write the %s pixel icon into %s\n", argv[i],
                   qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
