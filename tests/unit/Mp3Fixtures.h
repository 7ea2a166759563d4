#pragma once
// Byte builders for the MPEG audio and ID3 tests: frame headers, Xing and VBRI frames,
// ID3v2 tags and frames, ID3v1 blocks, and a temporary folder to write them into.
#include <cstdint>
#include <string>
#include <string_view>

#include "test_support.h"

namespace mp3fixture {

using TTempFolder = TempDir;

inline std::string Write(const std::string& path, const std::string& bytes) {
  WriteFile(path, bytes);
  return path;
}

inline std::string Read(const std::string& path) { return ReadFile(path); }

inline std::string Be(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

inline std::string SyncSafe(std::uint32_t value) {
  std::string out;
  for (int i = 3; i >= 0; --i) out += static_cast<char>((value >> (7 * i)) & 0x7F);
  return out;
}

// ---- MPEG audio -----------------------------------------------------------------------

// MPEG 1 Layer III, 128 kbit/s, 44100 Hz, no padding, stereo: 417-byte frames.
inline const std::string Mpeg1Layer3Header("\xFF\xFB\x90\x00", 4);
constexpr std::size_t Mpeg1Layer3FrameLength = 417;

// One frame: the header, then zeros up to `length` bytes.
inline std::string Frame(const std::string& header = Mpeg1Layer3Header,
                         std::size_t length = Mpeg1Layer3FrameLength) {
  std::string frame = header;
  frame.resize(length, '\0');
  return frame;
}

inline std::string Frames(std::size_t count, const std::string& header = Mpeg1Layer3Header,
                          std::size_t length = Mpeg1Layer3FrameLength) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += Frame(header, length);
  return out;
}

// A frame carrying a VBR header (`magic` "Xing" or "VBRI") at `offset` from its start.
inline std::string XingFrame(std::uint32_t frames, std::uint32_t bytes, std::size_t offset = 36,
                             const std::string& header = Mpeg1Layer3Header,
                             std::uint32_t flags = 0x0F,
                             std::size_t length = Mpeg1Layer3FrameLength) {
  std::string frame = Frame(header, length);
  frame.replace(offset, 16, "Xing" + Be(flags, 4) + Be(frames, 4) + Be(bytes, 4));
  return frame;
}

inline std::string VbriFrame(std::uint32_t frames, std::uint32_t bytes, std::size_t offset = 36) {
  std::string frame = Frame();
  // "VBRI", version, delay, quality, then the byte and frame counts.
  frame.replace(offset, 18,
                "VBRI" + Be(1, 2) + Be(0, 2) + Be(75, 2) + Be(bytes, 4) + Be(frames, 4));
  return frame;
}

// ---- ID3v2 ----------------------------------------------------------------------------

// One frame of a version 2, 3 or 4 tag; version 4 sizes are 7-bit groups.
inline std::string Id3v2Frame(int version, std::string_view id, std::string_view data,
                              std::uint8_t flags2 = 0) {
  if (version == 2) return std::string(id) + Be(data.size(), 3) + std::string(data);
  const std::string size =
      version == 4 ? SyncSafe(static_cast<std::uint32_t>(data.size())) : Be(data.size(), 4);
  return std::string(id) + size + '\0' + static_cast<char>(flags2) + std::string(data);
}

// A tag of the given version around `body` (frames, then `padding` zero bytes).
inline std::string Id3v2Tag(int version, const std::string& body, std::size_t padding = 0,
                            std::uint8_t flags = 0) {
  const std::string content = body + std::string(padding, '\0');
  return "ID3" + std::string(1, static_cast<char>(version)) + '\0' + static_cast<char>(flags) +
         SyncSafe(static_cast<std::uint32_t>(content.size())) + content;
}

// ---- ID3v1 ----------------------------------------------------------------------------

inline std::string Field(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, '\0');
  return field;
}

// A 128-byte block from ISO-8859-1 fields; `comment` fills all 30 bytes.
inline std::string Id3v1Block(std::string_view title, std::string_view artist,
                              std::string_view album, std::string_view year,
                              std::string_view comment, std::uint8_t genre,
                              std::string_view magic = "TAG") {
  return std::string(magic) + Field(title, 30) + Field(artist, 30) + Field(album, 30) +
         Field(year, 4) + Field(comment, 30) + static_cast<char>(genre);
}

}  // namespace mp3fixture
