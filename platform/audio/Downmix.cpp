/*
 * Mixes interleaved float frames of any channel count down to stereo, keeping mono and stereo as
 * they are, and writes 16-bit samples. The constructor gives each channel a side from its layout
 * and turns the sides into per-channel left and right weights. Convert then applies those weights
 * to every frame.
 */
#include "platform/audio/Downmix.h"

#include <algorithm>

namespace {
enum Side { L, R, C, Drop };

// Where each channel of a layout goes: WAV files use the WAVEFORMATEXTENSIBLE speaker
// order, Vorbis its own (Vorbis I, section 4.3.9).
Side SideOf(int channel, int channels, TChannelOrder order) {
  // The WAV table covers the first eleven channels; beyond them, and for Vorbis counts outside 3
  // to 8, channels alternate left and right by parity.
  if (order == TChannelOrder::Wave) {
    static const Side wave[] = {L, R, C, Drop, L, R, L, R, C, L, R};
    return channel < int(std::size(wave)) ? wave[channel] : (channel % 2 ? R : L);
  }
  switch (channels) {
    case 3: {
      static const Side s[] = {L, C, R};
      return s[channel];
    }
    case 4: {
      static const Side s[] = {L, R, L, R};
      return s[channel];
    }
    case 5: {
      static const Side s[] = {L, C, R, L, R};
      return s[channel];
    }
    case 6: {
      static const Side s[] = {L, C, R, L, R, Drop};
      return s[channel];
    }
    case 7: {
      static const Side s[] = {L, C, R, L, R, C, Drop};
      return s[channel];
    }
    case 8: {
      static const Side s[] = {L, C, R, L, R, L, R, Drop};
      return s[channel];
    }
    default:
      return channel % 2 ? R : L;
  }
}
}  // namespace

TDownmix::TDownmix(int channels, TChannelOrder order)
    : input_channels_(channels), output_channels_(channels == 1 ? 1 : 2) {
  if (channels <= 2) return;  // Convert keeps mono and stereo as they are
  left_.assign(channels, 0.f);
  right_.assign(channels, 0.f);
  for (int c = 0; c < channels; ++c) {
    switch (SideOf(c, channels, order)) {
      case L:
        left_[c] = 1.f;
        break;
      case R:
        right_[c] = 1.f;
        break;
      case C:
        // A centre channel feeds both sides equally.
        left_[c] = right_[c] = 0.7071f;
        break;
      case Drop:
        break;
    }
  }
  float left_sum = 0, right_sum = 0;
  for (int c = 0; c < channels; ++c) left_sum += left_[c], right_sum += right_[c];
  // The weights are scaled so that neither side sums above 1, and the output never exceeds the
  // largest input; smaller sums are left unscaled. With 6-channel Vorbis, each side sums to 1 +
  // 0.7071 + 1 = 2.7071, so the scale is about 0.369 and the centre weight about 0.261.
  const float scale = 1.f / std::max({left_sum, right_sum, 1.f});
  for (int c = 0; c < channels; ++c) left_[c] *= scale, right_[c] *= scale;
}

// Input must hold frames times the input channel count of floats, and output must have room for
// frames times one or two samples.
void TDownmix::Convert(const float* input, std::size_t frames, std::int16_t* output) const {
  // Mono and stereo keep their channels as they are.
  if (input_channels_ <= 2) return FloatsToS16(input, frames * input_channels_, output);
  for (std::size_t f = 0; f < frames; ++f, input += input_channels_) {
    float left = 0, right = 0;
    for (int c = 0; c < input_channels_; ++c) {
      left += input[c] * left_[c];
      right += input[c] * right_[c];
    }
    *output++ = FloatToS16(left);
    if (output_channels_ == 2) *output++ = FloatToS16(right);
  }
}
