#include "core/ListRow.h"

#include <cmath>
#include <cstdio>

std::string DurationText(float minutes) {
  // In double precision: the float nearest to 137/60 must give 16 seconds, not 17.
  const double value = minutes;
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) return "00 : 00";
  const long whole = static_cast<long>(std::trunc(value));
  const long seconds = static_cast<long>(std::trunc((value - static_cast<double>(whole)) * 60));
  char text[48];
  std::snprintf(text, sizeof text, "%.2ld : %.2ld", whole, seconds);
  return text;
}
