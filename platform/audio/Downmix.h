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

// One sample of nominal range [-1, 1) to 16-bit: rounded, clipped, NaN as silence.
std::int16_t FloatToS16(float value);
