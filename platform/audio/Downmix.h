#pragma once
// Sample conversion shared by the decoders: float frames of any channel count to 16-bit
// stereo or mono.
#include <cstdint>
#include <vector>

enum class TChannelOrder { Wave, Vorbis };

// Per-channel weights into left and right, normalised so a full-scale input never clips.
struct TDownmix {
  TDownmix(int channels, TChannelOrder order);
  int OutputChannels() const { return output_channels_; }
  // Converts frames of the input channel count to interleaved 16-bit output.
  void Convert(const float* input, std::size_t frames, std::int16_t* output) const;

 private:
  int input_channels_;
  int output_channels_;
  std::vector<float> left_, right_;
};

// One sample of nominal range [-1, 1) to 16-bit: rounded to nearest (ties to even), clipped,
// NaN as silence. Without a library call, so that loops over samples vectorise; it runs
// for every sample of every floating-point source.
inline std::int16_t FloatToS16(float value) {
  // Adding and taking away 1.5 * 2^23 leaves a float below 2^22 rounded to an integer.
  constexpr float RoundingBias = 12582912.f;
  float scaled = value * 32768.f;
  scaled = scaled < -32768.f ? -32768.f : scaled;
  scaled = scaled > 32767.f ? 32767.f : scaled;
  scaled = scaled == scaled ? scaled : 0.f;  // NaN compares unequal to itself
  return static_cast<std::int16_t>((scaled + RoundingBias) - RoundingBias);
}
