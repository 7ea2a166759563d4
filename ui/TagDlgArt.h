#pragma once
// The tag editor's banner, drawn from our SVG artwork in ui/art.
#include <QPixmap>

inline constexpr int TagBannerWidth = 248;
inline constexpr int TagBannerHeight = 40;

// The banner at the given pixel density (1 or 2).
QPixmap TagBanner(qreal device_pixel_ratio);
