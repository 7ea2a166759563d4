#pragma once
// The header of a PCM WAV file: whether the program understands it and how long it plays,
// judged from the first 44 bytes alone. WAV files carry no tags for this program.
#include <cstdint>
#include <string>

class TWAVfile {
 public:
  TWAVfile() = default;

  // Reads the header; true when 44 bytes could be read, whether or not they are valid.
  bool ReadInfo(const std::string& path);

  bool IsValid() const { return valid_; }
  // Play time in seconds from the header's sizes; 0 when not valid.
  double Duration() const;
  std::uint8_t Channels() const { return channels_; }
  std::uint32_t SampleRate() const { return sample_rate_; }
  std::uint8_t BitsPerSample() const { return bits_per_sample_; }
  // The RIFF size + 8, as the header states it (not the size on disk).
  std::uint32_t FileSize() const { return file_size_; }

 private:
  bool valid_ = false;
  std::uint8_t channels_ = 0;
  std::uint32_t sample_rate_ = 0;
  std::uint8_t bits_per_sample_ = 0;
  std::uint32_t file_size_ = 0;
};
