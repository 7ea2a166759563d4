#pragma once
// One open source inside the audio layer: decoded, interleaved little-endian PCM of at most
// two channels, 16-bit (8-bit unsigned only for 8-bit PCM WAV sources).
#include <cstdint>
#include <memory>
#include <string>

class TDecoder {
 public:
  virtual ~TDecoder() = default;
  // Up to length bytes of whole sample frames; 0 at the end of the source, -1 on error.
  virtual std::int64_t Read(unsigned char* buffer, std::size_t length) = 0;

  int Channels() const { return channels_; }
  std::uint32_t SampleRate() const { return sample_rate_; }
  bool EightBit() const { return eight_bit_; }
  std::uint64_t LengthBytes() const { return length_bytes_; }
  std::size_t FrameBytes() const { return std::size_t(channels_) * (eight_bit_ ? 1 : 2); }

 protected:
  int channels_ = 0;
  std::uint32_t sample_rate_ = 0;
  bool eight_bit_ = false;
  std::uint64_t length_bytes_ = 0;
};

// Each returns null when the file is not of its kind or cannot be decoded.
std::unique_ptr<TDecoder> OpenWavDecoder(const std::string& path);
std::unique_ptr<TDecoder> OpenMpegDecoder(const std::string& path);
std::unique_ptr<TDecoder> OpenVorbisDecoder(const std::string& path);
// A WMA (ASF) source through the WMA module, which it loads on first use.
std::unique_ptr<TDecoder> OpenWmaDecoder(const std::string& path);
