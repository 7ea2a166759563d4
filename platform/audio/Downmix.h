#pragma once
// Sample conversion shared by the decoders: float frames of any channel count to 16-bit
// stereo or mono.
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// NaN as silence. Without a library call: it runs for every sample of every floating-point
// source.
inline std::int16_t FloatToS16(float value) {
  // Adding and taking away 1.5 * 2^23 leaves a float below 2^22 rounded to an integer.
  constexpr float RoundingBias = 12582912.f;
  float scaled = value * 32768.f;
  scaled = scaled < -32768.f ? -32768.f : scaled;
  scaled = scaled > 32767.f ? 32767.f : scaled;
  scaled = scaled == scaled ? scaled : 0.f;  // NaN compares unequal to itself
  return static_cast<std::int16_t>((scaled + RoundingBias) - RoundingBias);
}

// Many samples at once, with FloatToS16's result for each. The compiler does not vectorise
// FloatToS16's loop by itself (its float comparisons may trap), and this runs for every
// sample of every WMA source, so eight samples go per step where the processor has SSE2.
inline void FloatsToS16(const float* input, std::size_t count, std::int16_t* output) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(32768.f);
  const __m128 low = _mm_set1_ps(-32768.f);
  const __m128 high = _mm_set1_ps(32767.f);
  const auto scaled = [&](const float* at) {
    const __m128 value = _mm_mul_ps(_mm_loadu_ps(at), scale);
    // NaN becomes 0 first, then the clip keeps the conversion inside 32 bits; the
    // conversion rounds to nearest, ties to even, as the processor rounds by default.
    const __m128 number = _mm_and_ps(value, _mm_cmpord_ps(value, value));
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(number, low), high));
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i packed = _mm_packs_epi32(scaled(input + i), scaled(input + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), packed);
  }
#endif
  for (; i < count; ++i) output[i] = FloatToS16(input[i]);
}
