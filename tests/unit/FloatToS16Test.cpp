// Float samples to 16-bit: every decoder of floating-point audio rounds through this.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/audio/Downmix.h"

namespace {

// What a sample must become: rounded to nearest with ties to even, clipped, NaN silent.
std::int16_t Reference(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(value * 32768.f), -32768.f, 32767.f));
}

}  // namespace

TEST(FloatToS16, RoundsTiesToEvenClipsAndSilencesNaN) {
  const float step = 1.f / 32768.f;
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    std::int16_t expected;
  } cases[] = {
      {0.f, 0},
      {-0.f, 0},
      {0.5f * step, 0},
      {1.5f * step, 2},
      {2.5f * step, 2},
      {-0.5f * step, 0},
      {-1.5f * step, -2},
      {0.49f * step, 0},
      {0.51f * step, 1},
      {0.5f, 16384},
      {-1.f, -32768},
      {1.f, 32767},
      {32767.5f * step, 32767},
      {-32768.6f * step, -32768},
      {3.f, 32767},
      {-3.f, -32768},
      {inf, 32767},
      {-inf, -32768},
      {std::nanf(""), 0},
      {-std::nanf(""), 0},
      {1e30f, 32767},
      {-1e30f, -32768},
      {1e-40f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToS16(c.value), c.expected) << c.value;
}

TEST(FloatToS16,
     OneByOneInBlocksAndFromStereoPlanesAgreesWithTheReferenceAcrossTheWholeFloatRange) {
  // Every 251st bit pattern: all signs, exponents, NaNs and denormals are visited. Blocks of
  // an odd size leave a tail to the one-by-one rounding. Each block's first and second
  // halves are also taken as the left and right planes of a stereo block.
  constexpr std::size_t Block = 1003;
  std::vector<float> values;
  std::vector<std::int16_t> converted(Block), interleaved(Block);
  std::uint64_t mismatches = 0;
  const auto check = [&] {
    const std::size_t frames = values.size() / 2;
    FloatsToS16(values.data(), values.size(), converted.data());
    StereoPlanesToS16(values.data(), values.data() + frames, frames, interleaved.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const float value = values[i];
      const std::int16_t expected = Reference(value);
      const std::int16_t from_planes =
          i < frames ? interleaved[2 * i]
                     : (i < 2 * frames ? interleaved[2 * (i - frames) + 1] : expected);
      if ((FloatToS16(value) != expected || converted[i] != expected || from_planes != expected) &&
          ++mismatches <= 5)
        ADD_FAILURE() << value << " gives " << FloatToS16(value) << " alone, " << converted[i]
                      << " in a block and " << from_planes << " from stereo planes, not "
                      << expected;
    }
    values.clear();
  };
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 251) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    if (values.size() == Block) check();
  }
  check();
  EXPECT_EQ(mismatches, 0u);
}
