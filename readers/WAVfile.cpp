#include "readers/WAVfile.h"

#include <algorithm>
#include <limits>

#include "readers/FileBytes.h"

namespace {
constexpr std::size_t HeaderSize = 44;
}  // namespace

bool TWAVfile::ReadInfo(const std::string& path) {
  *this = TWAVfile();
  TBytes header;
  {
    const TFileBytes file(path);
    if (!file.ReadExactAt(0, HeaderSize, header)) return false;
  }
  // The format chunk must come first: the audio is taken to start at byte 44.
  if (!BytesAre(header, 0, "RIFF") || !BytesAre(header, 8, "WAVE") || !BytesAre(header, 12, "fmt "))
    return true;
  const std::uint16_t channels = *LittleEndian16(header, 22);
  if (channels != 1 && channels != 2) return true;

  // A RIFF size near 4 GiB would wrap when 8 is added; keep the largest size instead.
  const std::uint64_t file_size = std::uint64_t{*LittleEndian32(header, 4)} + 8;
  file_size_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(file_size, std::numeric_limits<std::uint32_t>::max()));
  channels_ = static_cast<std::uint8_t>(channels);
  sample_rate_ = *LittleEndian32(header, 24);
  bits_per_sample_ = static_cast<std::uint8_t>(*LittleEndian16(header, 34));
  valid_ = true;
  return true;
}

double TWAVfile::Duration() const {
  // A header whose sizes cannot describe any audio plays for 0 s rather than a negative
  // or infinite time.
  if (!valid_ || sample_rate_ == 0 || bits_per_sample_ == 0 || file_size_ <= HeaderSize) return 0;
  return static_cast<double>(file_size_ - HeaderSize) * 8 / sample_rate_ / bits_per_sample_ /
         channels_;
}
