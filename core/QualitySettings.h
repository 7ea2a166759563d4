#pragma once
// The encoder settings record and its file "sv.cfg": one 20-byte little-endian record.
#include <array>
#include <cstdint>
#include <string>

struct TQualitySettings {
  std::uint8_t VBR = 0;                    // 0 = no, any other value = yes; kept as read
  std::array<std::uint8_t, 3> Reserved{};  // no meaning; written back as read
  std::int32_t Level = 0;                  // 0 to 10, 0 = "Use Default"
  std::int32_t MP3Bitrate = 128;           // kbit/s
  std::int32_t WMABitrate = 128;           // kbit/s
  float OGGQuality = 0.4f;                 // 0.1 to 1.0

  bool IsVBR() const { return VBR != 0; }
};

inline constexpr std::size_t QualitySettingsSize = 20;
inline constexpr const char* SettingsFileName = "sv.cfg";

std::array<std::uint8_t, QualitySettingsSize> EncodeQualitySettings(const TQualitySettings& s);
TQualitySettings DecodeQualitySettings(const std::array<std::uint8_t, QualitySettingsSize>& bytes);

// Reads the first record of the file; false when it is missing, cannot be opened or holds
// less than one whole record. This is the one rule by which both readers of the file (the
// conversion window and the options dialog) decide to write the defaults over it.
bool ReadQualitySettings(const std::string& path, TQualitySettings& settings);
// Replaces the file by one record, atomically; throws std::runtime_error with the system's
// reason when it cannot be written, and the old file then stays whole.
void WriteQualitySettings(const std::string& path, const TQualitySettings& settings);
