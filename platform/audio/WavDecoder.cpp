// Our own RIFF/WAVE reader: PCM of 8 to 32 bits and IEEE float, plain or extensible.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/Decoder.h"
#include "platform/audio/Downmix.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

struct TWaveFormat {
  unsigned tag = 0;  // 1 PCM, 3 IEEE float
  unsigned channels = 0;
  std::uint32_t rate = 0;
  unsigned bits = 0;
  unsigned block_align = 0;
};

class TWavDecoder : public TDecoder {
 public:
  TWavDecoder(TFile file, const TWaveFormat& format, std::uint64_t data_bytes)
      : file_(std::move(file)),
        format_(format),
        remaining_(data_bytes),
        downmix_(static_cast<int>(format.channels), TChannelOrder::Wave) {
    // Plain 8-bit and 16-bit PCM of one or two channels pass through unchanged.
    passthrough_ =
        format.tag == 1 && format.channels <= 2 && (format.bits == 8 || format.bits == 16);
    channels_ = downmix_.OutputChannels();
    sample_rate_ = format.rate;
    eight_bit_ = passthrough_ && format.bits == 8;
    const std::uint64_t frames = data_bytes / format.block_align;
    length_bytes_ = frames * FrameBytes();
  }

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    const std::size_t frames_wanted = length / FrameBytes();
    std::size_t frames = std::min<std::uint64_t>(frames_wanted, remaining_ / format_.block_align);
    if (frames == 0) return 0;
    if (passthrough_) {
      const std::size_t got = std::fread(buffer, format_.block_align, frames, file_.get());
      remaining_ -= got * format_.block_align;
      if (got == 0) return std::ferror(file_.get()) ? -1 : 0;
      return static_cast<std::int64_t>(got * FrameBytes());
    }
    raw_.resize(frames * format_.block_align);
    frames = std::fread(raw_.data(), format_.block_align, frames, file_.get());
    remaining_ -= frames * format_.block_align;
    if (frames == 0) return std::ferror(file_.get()) ? -1 : 0;
    floats_.resize(frames * format_.channels);
    for (std::size_t i = 0; i < floats_.size(); ++i) floats_[i] = SampleAt(i);
    downmix_.Convert(floats_.data(), frames, reinterpret_cast<std::int16_t*>(buffer));
    return static_cast<std::int64_t>(frames * FrameBytes());
  }

 private:
  float SampleAt(std::size_t index) const {
    const unsigned bytes = format_.bits / 8;
    const unsigned char* p = raw_.data() + index * bytes;
    if (format_.tag == 3) {
      if (bytes == 4) {
        float v;
        std::memcpy(&v, p, 4);
        return v;
      }
      double v;
      std::memcpy(&v, p, 8);
      return static_cast<float>(v);
    }
    if (bytes == 1) return (int(p[0]) - 128) / 128.f;
    // Signed little-endian integer of 2 to 4 bytes, scaled by its full range.
    std::int32_t value = 0;
    for (unsigned b = 0; b < bytes; ++b) value |= std::int32_t(p[b]) << (8 * (4 - bytes + b));
    return static_cast<float>(value / 2147483648.0);
  }

  TFile file_;
  TWaveFormat format_;
  std::uint64_t remaining_;
  TDownmix downmix_;
  bool passthrough_ = false;
  std::vector<unsigned char> raw_;
  std::vector<float> floats_;
};

bool ParseFormat(const unsigned char* p, std::uint32_t size, TWaveFormat& format) {
  if (size < 16) return false;
  format.tag = Le16(p);
  format.channels = Le16(p + 2);
  format.rate = Le32(p + 4);
  format.block_align = Le16(p + 12);
  format.bits = Le16(p + 14);
  // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format GUID.
  if (format.tag == 0xFFFE && size >= 40) format.tag = Le16(p + 24);
  const bool integer =
      format.tag == 1 && format.bits >= 8 && format.bits <= 32 && format.bits % 8 == 0;
  const bool floating = format.tag == 3 && (format.bits == 32 || format.bits == 64);
  return (integer || floating) && format.channels >= 1 && format.channels <= 32 &&
         format.rate > 0 && format.block_align == format.channels * (format.bits / 8);
}

}  // namespace

std::unique_ptr<TDecoder> OpenWavDecoder(const std::string& path) {
  TFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return nullptr;
  std::fseek(file.get(), 0, SEEK_END);
  const long end = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  if (end < 12) return nullptr;
  const std::uint64_t file_size = static_cast<std::uint64_t>(end);
  unsigned char riff[12];
  if (std::fread(riff, 1, 12, file.get()) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return nullptr;

  TWaveFormat format;
  bool have_format = false;
  std::uint64_t pos = 12;
  // Walk the chunks; every chunk must fit in the rest of the file (subtract, never add).
  while (file_size - pos >= 8) {
    unsigned char header[8];
    if (std::fseek(file.get(), static_cast<long>(pos), SEEK_SET) != 0 ||
        std::fread(header, 1, 8, file.get()) != 8)
      return nullptr;
    const std::uint32_t size = Le32(header + 4);
    const std::uint64_t available = file_size - pos - 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (size > available || size > 1024) return nullptr;
      std::vector<unsigned char> body(size);
      if (std::fread(body.data(), 1, size, file.get()) != size) return nullptr;
      have_format = ParseFormat(body.data(), size, format);
      if (!have_format) return nullptr;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!have_format) return nullptr;
      // A data size past the end of the file (a cut file, or a stream header) means "to the end".
      const std::uint64_t data_bytes = size > available ? available : size;
      return std::make_unique<TWavDecoder>(std::move(file), format, data_bytes);
    }
    if (size > available) return nullptr;
    pos += 8 + std::uint64_t(size) + (size & 1);
  }
  return nullptr;
}
