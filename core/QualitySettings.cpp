/*
 * Converts TQualitySettings to and from its 20-byte form and reads or writes that form as a file.
 * Byte 0 is VBR and bytes 1 to 3 the reserved bytes; Level, MP3Bitrate, WMABitrate and the
 * OGGQuality bits follow as little-endian 32-bit words at offsets 4, 8, 12 and 16.
 */
#include "core/QualitySettings.h"

#include <bit>
#include <cstring>
#include <fstream>

#include "core/AtomicFile.h"
#include "core/ByteOrder.h"

namespace {
void PutLe32(std::uint8_t* at, std::uint32_t value) { SetLe(at, value, 4); }
std::uint32_t GetLe32(const std::uint8_t* at) { return static_cast<std::uint32_t>(GetLe(at, 4)); }
}  // namespace

std::array<std::uint8_t, QualitySettingsSize> EncodeQualitySettings(const TQualitySettings& s) {
  std::array<std::uint8_t, QualitySettingsSize> bytes{};
  bytes[0] = s.VBR;
  std::memcpy(&bytes[1], s.Reserved.data(), s.Reserved.size());
  PutLe32(&bytes[4], static_cast<std::uint32_t>(s.Level));
  PutLe32(&bytes[8], static_cast<std::uint32_t>(s.MP3Bitrate));
  PutLe32(&bytes[12], static_cast<std::uint32_t>(s.WMABitrate));
  // The float's bit pattern is stored unchanged, so decoding gives back the same value, NaN
  // included.
  PutLe32(&bytes[16], std::bit_cast<std::uint32_t>(s.OGGQuality));
  return bytes;
}

TQualitySettings DecodeQualitySettings(const std::array<std::uint8_t, QualitySettingsSize>& b) {
  TQualitySettings s;
  s.VBR = b[0];
  std::memcpy(s.Reserved.data(), &b[1], s.Reserved.size());
  s.Level = static_cast<std::int32_t>(GetLe32(&b[4]));
  s.MP3Bitrate = static_cast<std::int32_t>(GetLe32(&b[8]));
  s.WMABitrate = static_cast<std::int32_t>(GetLe32(&b[12]));
  s.OGGQuality = std::bit_cast<float>(GetLe32(&b[16]));
  return s;
}

bool ReadQualitySettings(const std::string& path, TQualitySettings& settings) {
  std::ifstream file(path, std::ios::binary);
  std::array<std::uint8_t, QualitySettingsSize> bytes{};
  // A short file fails the read and leaves settings untouched; bytes after the first record are
  // ignored.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
  settings = DecodeQualitySettings(bytes);
  return true;
}

void WriteQualitySettings(const std::string& path, const TQualitySettings& settings) {
  const auto bytes = EncodeQualitySettings(settings);
  WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}
