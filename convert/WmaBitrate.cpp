/*
 * Scans the 0-terminated list once, keeping the rate nearest to wanted.
 */
#include "convert/WmaBitrate.h"

std::int32_t NearestWMABitrate(const DWORD* offered, std::int64_t wanted) {
  std::int32_t result = 128000;
  if (!offered) return result;
  std::int64_t best_distance = -1;
  for (const DWORD* rate = offered; *rate != 0; ++rate) {
    const std::int64_t distance = *rate > wanted ? *rate - wanted : wanted - *rate;
    // Strict less: for 64000, 96000 and wanted 80000, 64000 stays.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      result = static_cast<std::int32_t>(*rate);
    }
  }
  return result;
}
