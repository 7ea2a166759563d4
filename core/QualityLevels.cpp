/*
 * Applies one row of the QualityLevels table to the settings record and builds the bitrate label
 * texts.
 */
#include "core/QualityLevels.h"

#include <algorithm>

int ClampQualityLevel(std::int32_t level) {
  return std::clamp<std::int32_t>(level, LowestQualityLevel, HighestQualityLevel);
}

void ApplyQualityLevel(TQualitySettings& settings, int level) {
  // at() throws std::out_of_range for a level outside 0 to 10; a result of ClampQualityLevel is
  // always in range.
  const TQualityLevel& row = QualityLevels.at(static_cast<std::size_t>(level));
  settings.Level = level;
  settings.MP3Bitrate = row.MP3Bitrate;
  settings.WMABitrate = row.WMABitrate;
  settings.OGGQuality = row.OGGQuality;
}

std::string MP3BitrateText(std::int32_t kbits) {
  return "MP3:  Bitrate " + std::to_string(kbits) + "000bps";
}

std::string WMABitrateText(std::int32_t kbits) {
  return "WMA: Bitrate " + std::to_string(kbits) + "000bps";
}

std::string OGGBitrateText(std::int32_t kbits) {
  return "OGG:  Bitrate " + std::to_string(kbits) + "000bps";
}
