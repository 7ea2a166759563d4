#pragma once
// The eleven quality levels of the options page. A level fixes the three stored encoder
// values and the texts of the level label and the three bitrate labels; the OGG label shows
// a nominal bitrate that belongs to the level and is stored nowhere.
#include <array>
#include <cstdint>
#include <string>

#include "core/QualitySettings.h"

struct TQualityLevel {
  const char* Text;  // the level label
  std::int32_t MP3Bitrate;
  std::int32_t WMABitrate;
  float OGGQuality;
  std::int32_t NominalOGGBitrate;  // shown, never stored
};

inline constexpr int LowestQualityLevel = 0;
inline constexpr int HighestQualityLevel = 10;

// Row p is level p; level 0 carries the defaults of the settings record.
inline constexpr std::array<TQualityLevel, 11> QualityLevels{{
    {"Use Default", 128, 128, 0.4f, 128},
    {"Level 1", 32, 32, 0.1f, 80},
    {"Level 2", 48, 48, 0.2f, 96},
    {"Level 3", 64, 64, 0.3f, 112},
    {"Level 4", 96, 80, 0.4f, 128},
    {"Level 5", 112, 96, 0.5f, 160},
    {"Level 6", 128, 128, 0.6f, 192},
    {"Level 7", 160, 160, 0.7f, 224},
    {"Level 8", 192, 192, 0.8f, 256},
    {"Level 9", 256, 256, 0.9f, 320},
    {"Level 10", 320, 320, 1.0f, 498},
}};

// The level the track bar shows for a stored one: below 0 gives 0, above 10 gives 10.
int ClampQualityLevel(std::int32_t level);

// Sets Level and the three encoder values from row `level` (0 to 10); VBR and the
// reserved bytes stay as they are.
void ApplyQualityLevel(TQualitySettings& settings, int level);

// The bitrate labels: the kbit/s figure directly followed by "000bps".
std::string MP3BitrateText(std::int32_t kbits);  // "MP3:  Bitrate 128000bps"
std::string WMABitrateText(std::int32_t kbits);  // "WMA: Bitrate 128000bps"
std::string OGGBitrateText(std::int32_t kbits);  // "OGG:  Bitrate 128000bps"
