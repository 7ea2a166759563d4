// The WAV header reader on 44-byte headers built here: what makes a header valid and how
// the play time follows from its sizes.
#include <gtest/gtest.h>

#include "ReaderFixtures.h"
#include "readers/WAVfile.h"
#include "test_support.h"

namespace {
using fixture::TWavHeader;
using fixture::Wav;

// Starts from the default header and applies one change; the capture-less lambdas below convert to
// this function pointer.
TWavHeader With(void (*change)(TWavHeader&)) {
  TWavHeader h;
  change(h);
  return h;
}

// read is what ReadInfo returns, valid is what IsValid says after it, and seconds is the expected
// Duration.
struct TWavCase {
  const char* name;
  std::string bytes;
  bool read;
  bool valid;
  double seconds;
};

class WAVfileCase : public testing::TestWithParam<TWavCase> {};

TEST_P(WAVfileCase, ReadsHeader) {
  const TWavCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("x.wav");
  WriteFile(path, c.bytes);
  TWAVfile wav;
  EXPECT_EQ(wav.ReadInfo(path), c.read);
  EXPECT_EQ(wav.IsValid(), c.valid);
  EXPECT_DOUBLE_EQ(wav.Duration(), c.seconds);
}

// The default header gives 176400 bytes a second. A riff_size of 1764036 makes the file 1764044
// bytes, which less the 44-byte header leaves 1764000 bytes of audio, or 10 seconds; a riff_size
// of 0 leaves no audio and 0 seconds, not a negative time.
INSTANTIATE_TEST_SUITE_P(
    Headers, WAVfileCase,
    testing::Values(
        TWavCase{"StereoCdTenSeconds", Wav(With([](TWavHeader& h) { h.riff_size = 1764036; })),
                 true, true, 10.0},
        TWavCase{"MonoEightBit", Wav(With([](TWavHeader& h) {
                   // 8036 + 8 - 44 = 8000 bytes, at 8000 one-byte mono samples a second, make 1
                   // second.
                   h.channels = 1, h.bits = 8, h.rate = 8000, h.riff_size = 8036;
                 })),
                 true, true, 1.0},
        // A compressed format is not examined: the same formula applies.
        TWavCase{"CompressedFormatTag",
                 Wav(With([](TWavHeader& h) { h.format = 0x55, h.riff_size = 1764036; })), true,
                 true, 10.0},
        TWavCase{"SixChannels", Wav(With([](TWavHeader& h) { h.channels = 6; })), true, false, 0},
        // 0x0101 has 1 as its low byte, but is no channel count of 1.
        TWavCase{"ChannelCountOnlyLowByteOne", Wav(With([](TWavHeader& h) { h.channels = 0x101; })),
                 true, false, 0},
        TWavCase{"OtherChunkBeforeFormat", Wav(With([](TWavHeader& h) { h.fmt = "LIST"; })), true,
                 false, 0},
        TWavCase{"LowerCaseRiff", Wav(With([](TWavHeader& h) { h.riff = "riff"; })), true, false,
                 0},
        TWavCase{"NotWave", Wav(With([](TWavHeader& h) { h.wave = "AVI "; })), true, false, 0},
        TWavCase{"FortyThreeBytes", Wav(TWavHeader{}).substr(0, 43), false, false, 0},
        TWavCase{"Empty", "", false, false, 0},
        // Left open for headers that cannot describe audio: no negative or infinite time.
        TWavCase{"ZeroSampleRate", Wav(With([](TWavHeader& h) { h.rate = 0; })), true, true, 0},
        TWavCase{"ZeroBits", Wav(With([](TWavHeader& h) { h.bits = 0; })), true, true, 0},
        TWavCase{"RiffSizeBelowHeader", Wav(With([](TWavHeader& h) { h.riff_size = 0; })), true,
                 true, 0}),
    [](const testing::TestParamInfo<TWavCase>& info) { return info.param.name; });

TEST(WAVfile, KeepsHeaderValues) {
  TempDir dir;
  const std::string path = dir.File("x.wav");
  // The header understates the audio that follows: the header wins.
  WriteFile(path, Wav(With([](TWavHeader& h) {
                    // 22086 + 8 = 22094 bytes by the header, 22050 of them audio, make one second
                    // at 22050 one-byte samples a second. The 100000 trailing bytes count for
                    // nothing.
                    h.channels = 1, h.rate = 22050, h.bits = 8, h.riff_size = 22086;
                  })) +
                      std::string(100000, '\x80'));
  TWAVfile wav;
  ASSERT_TRUE(wav.ReadInfo(path));
  EXPECT_TRUE(wav.IsValid());
  EXPECT_EQ(wav.Channels(), 1);
  EXPECT_EQ(wav.SampleRate(), 22050u);
  EXPECT_EQ(wav.BitsPerSample(), 8);
  // FileSize comes from riff_size + 8, not from the 100044 bytes on disk.
  EXPECT_EQ(wav.FileSize(), 22094u);
  EXPECT_DOUBLE_EQ(wav.Duration(), 1.0);
}

TEST(WAVfile, RiffSizeNearFourGigabytesDoesNotWrap) {
  TempDir dir;
  const std::string path = dir.File("x.wav");
  // Adding 8 to 0xFFFFFFFF in 32 bits would wrap to 7; FileSize stays at 0xFFFFFFFF instead.
  WriteFile(path, Wav(With([](TWavHeader& h) { h.riff_size = 0xFFFFFFFF; })));
  TWAVfile wav;
  ASSERT_TRUE(wav.ReadInfo(path));
  EXPECT_EQ(wav.FileSize(), 0xFFFFFFFFu);
  // (4294967295 - 44) / 176400 comes to about 24347.9 seconds.
  EXPECT_NEAR(wav.Duration(), (0xFFFFFFFFu - 44.0) / 176400, 1e-6);
}

TEST(WAVfile, EachReadStartsAfresh) {
  TempDir dir;
  WriteFile(dir.File("good.wav"), Wav(With([](TWavHeader& h) { h.riff_size = 1764036; })));
  // The file has four bytes, well short of the 44-byte header.
  WriteFile(dir.File("short.wav"), "RIFF");
  TWAVfile wav;
  ASSERT_TRUE(wav.ReadInfo(dir.File("good.wav")));
  for (const char* name : {"short.wav", "missing.wav"}) {
    // A failed read after a good one must clear every value the good read left, not keep the
    // earlier file's values.
    EXPECT_FALSE(wav.ReadInfo(dir.File(name))) << name;
    EXPECT_FALSE(wav.IsValid()) << name;
    EXPECT_EQ(wav.Duration(), 0) << name;
    EXPECT_EQ(wav.SampleRate(), 0u) << name;
    EXPECT_EQ(wav.FileSize(), 0u) << name;
  }
}
}  // namespace
