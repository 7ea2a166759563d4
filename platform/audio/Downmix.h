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

#if defined(__SSE2__)
// Four samples with FloatToS16's result each, as 32-bit integers: NaN becomes 0 first, then
// the clip keeps the conversion inside 32 bits, which rounds to nearest, ties to even, as
// the processor rounds by default.
inline __m128i FourToS16Range(__m128 value) {
  const __m128 scaled = _mm_mul_ps(value, _mm_set1_ps(32768.f));
  const __m128 number = _mm_and_ps(scaled, _mm_cmpord_ps(scaled, scaled));
  return _mm_cvtps_epi32(
      _mm_min_ps(_mm_max_ps(number, _mm_set1_ps(-32768.f)), _mm_set1_ps(32767.f)));
}
#endif

// The block forms below give FloatToS16's result for each sample. The compiler does not
// vectorise FloatToS16's loop by itself (its float comparisons may trap), and they run for
// every sample of every WMA and Ogg Vorbis source, so they take eight samples per step
// where the processor has SSE2.

// count samples, in the same order.
inline void FloatsToS16(const float* input, std::size_t count, std::int16_t* output) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) {
    const __m128i packed = _mm_packs_epi32(FourToS16Range(_mm_loadu_ps(input + i)),
                                           FourToS16Range(_mm_loadu_ps(input + i + 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), packed);
  }
#endif
  for (; i < count; ++i) output[i] = FloatToS16(input[i]);
}

// frames of two channels held apart (as libvorbis gives them), interleaved.
inline void StereoPlanesToS16(const float* left, const float* right, std::size_t frames,
                              std::int16_t* output) {
  std::size_t f = 0;
#if defined(__SSE2__)
  for (; f + 4 <= frames; f += 4) {
    const __m128 l = _mm_loadu_ps(left + f);
    const __m128 r = _mm_loadu_ps(right + f);
    const __m128i packed = _mm_packs_epi32(FourToS16Range(_mm_unpacklo_ps(l, r)),
                                           FourToS16Range(_mm_unpackhi_ps(l, r)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 2 * f), packed);
  }
#endif
  for (; f < frames; ++f) {
    output[2 * f] = FloatToS16(left[f]);
    output[2 * f + 1] = FloatToS16(right[f]);
  }
}
