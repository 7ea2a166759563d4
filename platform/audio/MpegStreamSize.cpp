#include "platform/audio/MpegStreamSize.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/FileCloser.h"

namespace {

std::uint32_t Be32(const std::uint8_t* at) {
  return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
         at[3];
}

bool ReadAt(std::FILE* file, long offset, std::uint8_t* out, std::size_t count) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
}

// The size of an ID3v2 tag at the start, footer included; 0 when there is none.
long Id3v2Size(std::FILE* file) {
  std::array<std::uint8_t, 10> head{};
  if (!ReadAt(file, 0, head.data(), head.size()) || head[0] != 'I' || head[1] != 'D' ||
      head[2] != '3')
    return 0;
  long size = 0;
  for (int i = 6; i < 10; ++i) {
    if (head[i] & 0x80) return 0;
    size = size << 7 | head[i];
  }
  return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

// Where the Xing or Info header lies in a layer III frame: after the side information, and
// after the check word too when the frame has one. Empty when it is not a layer III frame.
std::optional<std::array<long, 2>> XingPlaces(const std::uint8_t* frame) {
  if (frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (frame[1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
  const int layer = (frame[1] >> 1) & 3;    // 1: layer III
  if (version == 1 || layer != 1) return std::nullopt;
  const bool mono = ((frame[3] >> 6) & 3) == 3;
  const long side = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return std::array<long, 2>{4 + side, 4 + 2 + side};
}

}  // namespace

bool StatedStreamSizeMatches(const std::string& path) {
  const TFilePtr file(std::fopen(path.c_str(), "rb"));
  struct stat info {};
  if (!file || ::fstat(fileno(file.get()), &info) != 0) return false;
  const long start = Id3v2Size(file.get());
  std::array<std::uint8_t, 64> frame{};
  if (start >= info.st_size || !ReadAt(file.get(), start, frame.data(), frame.size())) return false;
  const auto places = XingPlaces(frame.data());
  if (!places) return false;
  long long stream_end = info.st_size;
  std::array<std::uint8_t, 3> tag{};
  if (stream_end - start > 128 &&
      ReadAt(file.get(), static_cast<long>(stream_end - 128), tag.data(), 3) && tag[0] == 'T' &&
      tag[1] == 'A' && tag[2] == 'G')
    stream_end -= 128;
  for (const long at : *places) {
    const std::uint8_t* header = frame.data() + at;
    const std::uint32_t word = Be32(header);
    if (word != Be32(reinterpret_cast<const std::uint8_t*>("Xing")) &&
        word != Be32(reinterpret_cast<const std::uint8_t*>("Info")))
      continue;
    const std::uint32_t flags = Be32(header + 4);
    // The byte count follows the frame count when both are there.
    if (!(flags & 2)) return false;
    const std::uint32_t bytes = Be32(header + ((flags & 1) ? 12 : 8));
    return bytes == stream_end - start;
  }
  return false;
}
