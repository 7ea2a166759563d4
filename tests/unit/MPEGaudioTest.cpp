/*
 * Tests TMPEGaudio::ReadInfo on synthetic files that are built with the mp3fixture helpers and
 * written to a temporary folder. A header counts as a frame only when a second valid header
 * follows exactly one frame length later, inside a search window that can be repeated halfway
 * through the file. Duration comes either from the bytes between the frame and any ID3v1 block at
 * the constant bitrate, or from a Xing or VBRI frame count found at the expected offset. Further
 * cases pin the bitrate range, the tenth-of-a-second minimum, the reset between reads, and
 * consistent results over truncated and corrupted files.
 */
#include <gtest/gtest.h>

#include "Mp3Fixtures.h"
#include "readers/MPEGaudio.h"

using namespace mp3fixture;

namespace {
// ReadInfo's return is checked apart from IsValid: it reports whether the file could be read, and
// it stays true for readable files whose bytes hold no frame.
TMPEGaudio ReadBytes(const std::string& bytes, bool expect_read = true) {
  TTempFolder folder;
  TMPEGaudio mpeg;
  EXPECT_EQ(mpeg.ReadInfo(Write(folder.File("a.mp3"), bytes)), expect_read);
  return mpeg;
}

// Two headers `length` bytes apart, then zeros up to `size` bytes.
std::string TwoHeaders(const std::string& header, std::size_t length, std::size_t size) {
  // Frame pads the first header with zeros to `length`, so the second header starts exactly at
  // offset `length`. With 417 and 100000, the headers sit at 0 and 417 and zeros fill the rest.
  std::string bytes = Frame(header, length) + header;
  bytes.resize(size, '\0');
  return bytes;
}

struct THeaderCase {
  const char* name;
  std::string header;
  std::size_t frame_length;
  std::uint16_t bitrate;
  std::uint32_t sample_rate;
};

// gtest prints the case name in failure messages through this operator.
std::ostream& operator<<(std::ostream& out, const THeaderCase& c) { return out << c.name; }

class MPEGHeader : public ::testing::TestWithParam<THeaderCase> {};

// Duration uses the whole file size at the header's bitrate: 100000 × 8 / 128000 = 6.25 s for the
// first case. A follower one byte early or one byte late must make the file invalid.
TEST_P(MPEGHeader, AFrameCountsOnlyWithTheNextHeaderOneFrameLengthLater) {
  const auto& c = GetParam();
  const std::size_t size = 100000;
  const TMPEGaudio mpeg = ReadBytes(TwoHeaders(c.header, c.frame_length, size));
  ASSERT_TRUE(mpeg.IsValid());
  EXPECT_EQ(mpeg.BitRate(), c.bitrate);
  EXPECT_EQ(mpeg.SampleRate(), c.sample_rate);
  EXPECT_DOUBLE_EQ(mpeg.Duration(), size * 8.0 / (c.bitrate * 1000.0));
  for (const std::size_t wrong : {c.frame_length - 1, c.frame_length + 1})
    EXPECT_FALSE(ReadBytes(TwoHeaders(c.header, wrong, size)).IsValid()) << wrong;
}

// Layer III lengths follow 144000 (MPEG 1) or 72000 (MPEG 2 and 2.5) × kbit/s ÷ Hz, truncated,
// plus one when padded. So 144000 × 128 / 44100 = 417.96 gives 417, and 418 padded; 72000 × 64 /
// 22050 = 208.97 gives 208; and 72000 × 8 / 8000 = 72.
INSTANTIATE_TEST_SUITE_P(
    Cases, MPEGHeader,
    ::testing::Values(
        THeaderCase{"Mpeg1Layer3", std::string("\xFF\xFB\x90\x00", 4), 417, 128, 44100},
        THeaderCase{"Mpeg1Layer3Padded", std::string("\xFF\xFB\x92\x00", 4), 418, 128, 44100},
        THeaderCase{"Mpeg1Layer2At32kHz", std::string("\xFF\xFD\xE8\x00", 4), 1728, 384, 32000},
        THeaderCase{"Mpeg1Layer1Padded", std::string("\xFF\xFF\x12\x00", 4), 38, 32, 44100},
        THeaderCase{"Mpeg2Layer3", std::string("\xFF\xF3\x80\x00", 4), 208, 64, 22050},
        THeaderCase{"Mpeg2Layer1", std::string("\xFF\xF7\xE4\x00", 4), 256, 256, 24000},
        THeaderCase{"Mpeg25Layer3", std::string("\xFF\xE3\x18\x00", 4), 72, 8, 8000}),
    [](const auto& info) { return info.param.name; });

// Each pair changes one byte of the good header so that one check fails. Each broken header is
// tried both as the first header and as the follower at 417.
TEST(MPEGaudio, HeadersFailingOneTestAreNotFrames) {
  const std::string good = Mpeg1Layer3Header;
  const std::pair<std::size_t, char> breaks[] = {{0, '\xFE'},
                                                 {1, '\xDB'},
                                                 {1, '\xEB'} /* reserved version */,
                                                 {1, '\xF9'} /* reserved layer */,
                                                 {2, '\x00'} /* free bitrate */,
                                                 {2, '\xF0'},
                                                 {2, '\x9C'} /* sample-rate index 3 */,
                                                 {3, '\x02'}};
  for (const auto& [pos, value] : breaks) {
    std::string header = good;
    header[pos] = value;
    // The printed position and byte value identify which case failed.
    EXPECT_FALSE(ReadBytes(TwoHeaders(header, 417, 100000)).IsValid()) << pos << " " << int(value);
    // Only the first header is judged against its own fields; the second is merely tested.
    EXPECT_FALSE(ReadBytes(TwoHeaders(good, 417, 100000).replace(417, 4, header)).IsValid());
  }
}

// 1600000 bytes × 8 / 128000 bit/s = 100 s, with no VBR header found.
TEST(MPEGaudio, ConstantBitrateDurationComesFromTheFileLength) {
  const TMPEGaudio mpeg = ReadBytes(TwoHeaders(Mpeg1Layer3Header, 417, 1600000));
  EXPECT_TRUE(mpeg.IsValid());
  EXPECT_DOUBLE_EQ(mpeg.Duration(), 100.0);
  EXPECT_FALSE(mpeg.VBR().Found);
}

// The 100 zero bytes before the frame, the ID3v2 tag and the ID3v1 block are all left out of the
// duration: 16000 bytes at 128 kbit/s give exactly 1 s. The reported Position is those 100 zero
// bytes.
TEST(MPEGaudio, TagsAndTheFramePositionAreLeftOutOfTheDuration) {
  const std::string v2 =
      Id3v2Tag(3, Id3v2Frame(3, "TIT2", std::string("\0Two", 4)), 986);  // 1000 bytes
  const std::string v1 = Id3v1Block("One", "", "", "", "", 0);
  const std::string audio = std::string(100, '\0') + TwoHeaders(Mpeg1Layer3Header, 417, 16000);
  const TMPEGaudio mpeg = ReadBytes(v2 + audio + v1);
  ASSERT_TRUE(mpeg.IsValid());
  EXPECT_EQ(mpeg.Frame().Position, 100);
  EXPECT_DOUBLE_EQ(mpeg.Duration(), 16000 * 8.0 / 128000);
  EXPECT_EQ(mpeg.ID3v2Tag().Title(), "Two");
  EXPECT_EQ(mpeg.ID3v1Tag().Title(), "One");
}

// Without a frame the whole read is dropped: both tags report not found, and duration and bitrate
// are 0.
TEST(MPEGaudio, WithoutAFrameTheTagsAreDroppedToo) {
  const TMPEGaudio mpeg = ReadBytes(Id3v2Tag(3, Id3v2Frame(3, "TIT2", std::string("\0Two", 4))) +
                                    std::string(5000, 'x') + Id3v1Block("One", "", "", "", "", 0));
  EXPECT_FALSE(mpeg.IsValid());
  EXPECT_FALSE(mpeg.ID3v1Tag().TagFound());
  EXPECT_FALSE(mpeg.ID3v2Tag().TagFound());
  EXPECT_EQ(mpeg.Duration(), 0);
  EXPECT_EQ(mpeg.BitRate(), 0);
}

// A missing file makes ReadInfo itself return false.
TEST(MPEGaudio, UnreadableFilesAreNotRead) {
  TTempFolder folder;
  TMPEGaudio mpeg;
  EXPECT_FALSE(mpeg.ReadInfo(folder.File("missing.mp3")));
  EXPECT_FALSE(mpeg.IsValid());
  // Shorter than an ID3v1 block: the tag reader fails, and with it the file.
  EXPECT_FALSE(ReadBytes(TwoHeaders(Mpeg1Layer3Header, 38, 100), false).IsValid());
}

TEST(MPEGaudio, ASecondWindowHalfwayIsSearchedOnlyAfterAFullFirstOne) {
  const std::string tag = Id3v2Tag(3, "", 990);  // 1000 bytes
  // 20000 bytes: the second window starts at (20000 - 1000) / 2 = 9500, not 1000 + 9500.
  std::string file = tag + std::string(19000, '\0');
  // Frame() plus a header is 421 bytes: one 417-byte frame and its follower. Placed at 9600, the
  // pair lies 100 bytes past where the second window starts, which is the Position expected.
  file.replace(9600, 421, Frame() + Mpeg1Layer3Header);
  TMPEGaudio mpeg = ReadBytes(file);
  ASSERT_TRUE(mpeg.IsValid());
  EXPECT_EQ(mpeg.Frame().Position, 100);
  // The duration counts from the frame to the end: 20000 - 1000 - 100 = 18900 bytes at 128 kbit/s,
  // which is 1.18125 s.
  EXPECT_DOUBLE_EQ(mpeg.Duration(), (20000 - 1000 - 100) * 8.0 / 128000);

  // A pair past the first window's candidates in a file too short for a full window.
  std::string short_file = tag + std::string(3000, '\0');
  // The pair starts 1800 bytes into the audio, past the first window's last candidate at 1729. The
  // 3000 bytes after the tag do not fill a window, so no halfway search runs.
  short_file.replace(1000 + 1800, 421, Frame() + Mpeg1Layer3Header);
  EXPECT_FALSE(ReadBytes(short_file).IsValid());
  // The same pair with the window filled is found halfway.
  short_file.resize(1000 + 3458, '\0');
  // 3458 bytes after the tag fill one window, and that lets the halfway search reach the pair.
  EXPECT_TRUE(ReadBytes(short_file).IsValid());
}

TEST(MPEGaudio, TheNextHeaderMustLieInsideTheWindow) {
  // A 1728-byte frame at the last candidate: its follower at 3457 lies beyond the window.
  const std::string header("\xFF\xFD\xE8\x00", 4);
  // The window spans 3458 bytes. With the frame at 1729, the follower takes bytes 3457 to 3460 and
  // falls outside the window; dropping 3 leading bytes moves it to 3454 to 3457.
  std::string file(1729, '\0');
  file += Frame(header, 1728) + header + std::string(6000, '\0');
  EXPECT_FALSE(ReadBytes(file).IsValid());
  EXPECT_TRUE(ReadBytes(file.substr(3)).IsValid());  // the follower's last byte is the window's
}

// frame is the first frame and carries the VBR header; found, bitrate and duration are what the
// reader must report for it.
struct TVBRCase {
  const char* name;
  std::string frame;
  std::size_t frame_length;
  bool found;
  std::uint16_t bitrate;
  double duration;
};

std::ostream& operator<<(std::ostream& out, const TVBRCase& c) { return out << c.name; }

class MPEGVbr : public ::testing::TestWithParam<TVBRCase> {};

TEST_P(MPEGVbr, VbrHeaderGivesFramesAndBytes) {
  const auto& c = GetParam();
  const std::string header = c.frame.substr(0, 4);
  // The VBR frame is followed by two plain frames with its own header. A reader that ignores the
  // VBR header sees three frames: 3 × 417 × 8 / 128000 = 0.078 s.
  const TMPEGaudio mpeg = ReadBytes(c.frame + Frames(2, header, c.frame_length));
  EXPECT_EQ(mpeg.VBR().Found, c.found);
  EXPECT_EQ(mpeg.BitRate(), c.bitrate);
  EXPECT_NEAR(mpeg.Duration(), c.duration, 0.001);
}

const std::string kMono("\xFF\xFB\x90\xC0", 4);
const std::string kMpeg2("\xFF\xF3\x80\x00", 4);
const std::string kMpeg2Mono("\xFF\xF3\x80\xC0", 4);

// 1000 × 1152 / 44100 = 1000 × 576 / 22050 = 26.122 s, and 300000 bytes × 8 / 26.122 s = 91.9,
// reported as 92 kbit/s; 150000 bytes give 46. Xing is found only right after the side
// information: 36 bytes into an MPEG 1 stereo frame, 21 for MPEG 1 mono or MPEG 2 stereo, 13 for
// MPEG 2 mono. VBRI is found only at 36. A zero frame count or a frame-less flag word falls back
// to the constant-bitrate length.
INSTANTIATE_TEST_SUITE_P(
    Cases, MPEGVbr,
    ::testing::Values(
        // 1000 frames of 1152 samples at 44100 Hz, or of 576 at 22050 Hz.
        TVBRCase{"Xing", XingFrame(1000, 1000 * 300), 417, true, 92, 26.122},
        TVBRCase{"XingMono", XingFrame(1000, 1000 * 300, 21, kMono), 417, true, 92, 26.122},
        TVBRCase{"XingMpeg2", XingFrame(1000, 1000 * 150, 21, kMpeg2, 0x0F, 208), 208, true, 46,
                 26.122},
        TVBRCase{"XingMpeg2Mono", XingFrame(1000, 1000 * 150, 13, kMpeg2Mono, 0x0F, 208), 208, true,
                 46, 26.122},
        TVBRCase{"XingAtTheWrongOffset", XingFrame(1000, 1000 * 300, 21), 417, false, 128,
                 3 * 417 * 8 / 128000.0},
        TVBRCase{"XingWithoutFrames", XingFrame(0, 1000 * 300), 417, true, 128,
                 3 * 417 * 8 / 128000.0},
        // Flags announcing the byte count only: the number after them is not a frame count.
        TVBRCase{"XingFlagsWithoutFrames", XingFrame(1000 * 300, 0, 36, Mpeg1Layer3Header, 0x02),
                 417, true, 128, 3 * 417 * 8 / 128000.0},
        TVBRCase{"Vbri", VbriFrame(1000, 1000 * 300), 417, true, 92, 26.122},
        TVBRCase{"VbriOnlyAtTheXingOffset", VbriFrame(1000, 1000 * 300, 32), 417, false, 128,
                 3 * 417 * 8 / 128000.0}),
    [](const auto& info) { return info.param.name; });

// The average is bytes × 8 / 26.122 s / 1000 over 1000 frames, rounded before the check against 8
// to 448. So 6.99995 fails as 7, while 447.99995 passes as 448.
TEST(MPEGaudio, VbrAverageBitrateMustLieBetween8And448) {
  const std::pair<std::uint32_t, bool> cases[] = {{22857, false} /* 6.99995 rounds to 7 */,
                                                  {26123, true} /* 8.0002 */,
                                                  {1462857, true} /* 447.99995 */,
                                                  {1466200, false} /* 449.0 */};
  for (const auto& [bytes, valid] : cases)
    EXPECT_EQ(ReadBytes(XingFrame(1000, bytes) + Frame()).IsValid(), valid) << bytes;
}

TEST(MPEGaudio, PlayTimesBelowATenthOfASecondAreNotValid) {
  // 417-byte frames at 128 kbit/s: three frames play 0.078 s, four 0.104 s.
  EXPECT_FALSE(ReadBytes(Frames(3) + Id3v1Block("", "", "", "", "", 0)).IsValid());
  EXPECT_TRUE(ReadBytes(Frames(4) + Id3v1Block("", "", "", "", "", 0)).IsValid());
  // The Xing count of 3 frames, 0.078 s, outweighs the 200 frames that follow it.
  EXPECT_FALSE(ReadBytes(XingFrame(3, 3 * 417) + Frames(200)).IsValid());
}

// The second read must clear the first read's ID3v1 tag and VBR header. Ten plain frames are 4170
// bytes, about 0.26 s.
TEST(MPEGaudio, EachReadStartsAfresh) {
  TTempFolder folder;
  TMPEGaudio mpeg;
  ASSERT_TRUE(
      mpeg.ReadInfo(Write(folder.File("vbr.mp3"), XingFrame(1000, 300000) + Frames(2) +
                                                      Id3v1Block("One", "", "", "", "", 0))));
  ASSERT_TRUE(mpeg.ID3v1Tag().TagFound());
  ASSERT_TRUE(mpeg.ReadInfo(Write(folder.File("cbr.mp3"), Frames(10))));
  EXPECT_FALSE(mpeg.ID3v1Tag().TagFound());
  EXPECT_FALSE(mpeg.VBR().Found);
  EXPECT_DOUBLE_EQ(mpeg.Duration(), 4170 * 8.0 / 128000);
}

TEST(MPEGaudio, EveryTruncationAndByteFlipIsReadSafely) {
  const std::string good = Id3v2Tag(3, Id3v2Frame(3, "TIT2", std::string("\0T", 2)), 20) +
                           XingFrame(1000, 300000) + Frames(3) +
                           Id3v1Block("One", "", "", "", "", 0);
  TTempFolder folder;
  const std::string path = folder.File("a.mp3");
  TMPEGaudio mpeg;
  // Whatever the bytes, the results agree with each other: a valid read has a frame inside
  // the file, a bitrate in range and a tenth of a second at least; without a frame there
  // is no play time. One reader is reused, so nothing may leak from the read before.
  const auto expect_consistent = [&](std::size_t size, const std::string& what) {
    if (mpeg.IsValid()) {
      EXPECT_TRUE(mpeg.Frame().Found) << what;
      EXPECT_GE(mpeg.Frame().Position, 0) << what;
      EXPECT_LT(std::size_t(mpeg.Frame().Position), size) << what;
      EXPECT_GE(mpeg.BitRate(), 8) << what;
      EXPECT_LE(mpeg.BitRate(), 448) << what;
      EXPECT_GT(mpeg.SampleRate(), 0u) << what;
      EXPECT_GE(mpeg.Duration(), 0.1) << what;
    } else if (!mpeg.Frame().Found) {
      EXPECT_EQ(mpeg.Duration(), 0.0) << what;
      EXPECT_EQ(mpeg.SampleRate(), 0u) << what;
    }
  };
  // Cuts every 7 bytes, starting from an empty file. ReadInfo's result is not checked here, since
  // short files fail to read.
  for (std::size_t length = 0; length <= good.size(); length += 7) {
    mpeg.ReadInfo(Write(path, good.substr(0, length)));
    expect_consistent(length, "cut at " + std::to_string(length));
  }
  // Each of the first 600 bytes is inverted bit by bit in turn, reaching through the ID3v2 tag and
  // the Xing frame into the plain frames. The length stays the same, so every read must still
  // succeed.
  for (std::size_t pos = 0; pos < 600; ++pos) {
    std::string bad = good;
    bad[pos] = static_cast<char>(~bad[pos]);
    EXPECT_TRUE(mpeg.ReadInfo(Write(path, bad))) << pos;
    expect_consistent(bad.size(), "byte " + std::to_string(pos) + " flipped");
  }
  // A last read of the intact file shows that the reused reader recovers fully after the damaged
  // ones.
  ASSERT_TRUE(mpeg.ReadInfo(Write(path, good)));
  EXPECT_TRUE(mpeg.IsValid());
  EXPECT_EQ(mpeg.ID3v1Tag().Title(), "One");
}
}  // namespace
