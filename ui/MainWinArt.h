#pragma once
// The main window's pictures, drawn from the SVG artwork in ui/art at 1x and 2x so they
// stay sharp on high-density screens.
#include <QIcon>
#include <QString>

inline constexpr int FormatPictureSize = 14;
inline constexpr int GlyphSize = 16;

// A picture of the main window's artwork by file name without ".svg", at size x size.
QIcon MainWinPicture(const QString& name, int size);
// The list's picture list: 0 WAV, 1 MP3, 2 WMA, 3 OGG, 4 CD track; 14 x 14. Another index
// gives no picture.
QIcon FormatPicture(int image_index);
