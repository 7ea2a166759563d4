// The WMA target: the bitrate choice, the rates the audio layer's WMA encoder offers, and
// WMA outputs of WAV sources decoded again by libavcodec's own WMA decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "convert/BatchDriver.h"
#include "convert/WmaBitrate.h"
#include "core/Paths.h"
#include "test_support.h"

namespace {

// What the WMA decoder makes of a file: channels, rate and sample frames.
struct TDecoded {
  int channels = 0;
  DWORD rate = 0;
  QWORD frames = 0;
};

// A stream that cannot be opened gives all zeros. Otherwise the frame count assumes 16-bit
// samples: 1.5 s of 44100 Hz stereo is 264600 bytes, which divided by 2 × 2 is 66150 frames.
TDecoded DecodeWma(const std::string& path) {
  TBassStream stream(BASS_WMA_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE));
  TDecoded decoded;
  if (!stream.get()) return decoded;
  decoded.channels = (BASS_ChannelGetFlags(stream.get()) & BASS_SAMPLE_MONO) ? 1 : 2;
  BASS_ChannelGetAttributes(stream.get(), &decoded.rate, nullptr, nullptr);
  std::vector<unsigned char> buffer(65536);
  QWORD bytes = 0;
  // Reads 64 KiB at a time until a call returns zero or less, at the end of the data or on an
  // error.
  for (std::int32_t n; (n = BASS_ChannelGetData(stream.get(), buffer.data(), buffer.size())) > 0;)
    bytes += n;
  decoded.frames = bytes / (2 * decoded.channels);
  return decoded;
}

// Every conversion writes into the same temporary folder, removed when the test ends.
struct WmaTargetTest : ::testing::Test {
  TempDir dir;
  TQuietView view;
  TBatchDriver batch{view, dir.Path() + "/"};
  // The abort test sets this flag; cleared here so that no later test starts out aborted.
  void SetUp() override { AbortRequested = false; }

  // Makes a tone of the given sox format and length in the test folder. A sox failure is reported
  // but the path is still returned.
  std::string Sox(const std::string& name, const std::string& format, double seconds = 1.0) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(MakeTone(path, format, seconds));
    return path;
  }
  static TAInfo Item(const std::string& path) {
    TAInfo info;
    info.Path = path;
    info.Title = "T";
    return info;
  }
};

}  // namespace

// Both lists end at 0. Equal distances keep the earlier entry, so the order of the list decides
// ties. Wishes above or below the list take its ends (320000 gives 160000, 0 gives 32000), and an
// empty or null list gives 128000.
TEST(NearestWMABitrate, KeepsTheFirstOfEqualDistancesAndDefaultsTo128000) {
  const DWORD offered[] = {32000, 48000, 64000, 96000, 128000, 160000, 0};
  const DWORD reversed[] = {96000, 64000, 0};
  const DWORD empty[] = {0};
  struct Case {
    const DWORD* list;
    std::int64_t wanted;
    std::int32_t chosen;
  };
  const Case cases[] = {
      {offered, 80000, 64000},   // 64000 and 96000 are both 16000 away: the first stays
      {reversed, 80000, 96000},  // the same tie in the other order
      {offered, 128000, 128000}, {offered, 320000, 160000},
      {offered, 0, 32000},       {offered, 56000, 48000},  // 48000 and 64000 tie
      {empty, 96000, 128000},    {nullptr, 96000, 128000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(NearestWMABitrate(c.list, c.wanted), c.chosen);
  }
}

// The list ends at 0. A 96000 Hz source gives the same rates as 44100 Hz stereo, since it is
// resampled to 48000 Hz.
TEST(WmaEncoderRates, AreAscendingStepsTheEncoderTakesForRateAndChannels) {
  struct Case {
    DWORD rate;
    DWORD flags;
    DWORD lowest, highest;
  };
  const Case cases[] = {
      {44100, 0, 24000, 320000},
      {44100, BASS_SAMPLE_MONO, 24000, 160000},
      {22050, BASS_SAMPLE_MONO, 24000, 80000},
      {8000, BASS_SAMPLE_MONO, 24000, 32000},
      {96000, 0, 24000, 320000},  // resampled to 48000 Hz
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const DWORD* rates = BASS_WMA_EncodeGetRates(c.rate, c.flags);
    ASSERT_NE(rates, nullptr);
    std::vector<DWORD> list;
    for (const DWORD* r = rates; *r; ++r) list.push_back(*r);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), c.lowest);
    EXPECT_EQ(list.back(), c.highest);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  }
}

// The setting is in kbit/s: 128 becomes 128000 and 80 becomes 80000, both in the encoder's list.
// 1000 is held to the highest stereo rate of 320000, 320 in mono to 160000, and 0 to the lowest of
// 24000.
TEST_F(WmaTargetTest, ChooseWMABitrateTakesTheNearestOfTheEncoderRates) {
  struct Case {
    std::int32_t rate;
    bool mono;
    std::int32_t setting, chosen;
  };
  const Case cases[] = {{44100, false, 128, 128000},  {44100, false, 80, 80000},
                        {44100, false, 1000, 320000}, {44100, true, 320, 160000},
                        {8000, true, 128, 32000},     {22050, false, 0, 24000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + (c.mono ? " mono " : " stereo ") +
                 std::to_string(c.setting));
    batch.Settings.WMABitrate = c.setting;
    EXPECT_EQ(batch.ChooseWMABitrate(c.rate, c.mono), c.chosen);
  }
}

// 8-bit unsigned sources must convert as well as 16-bit ones. For 44100 Hz the decoded length must
// lie from 66150 up to, but not including, 68198 frames.
TEST_F(WmaTargetTest, OutputDecodesToTheSourceLengthChannelsAndRate) {
  struct Case {
    const char* format;
    int channels;
    DWORD source_rate, output_rate;
  };
  const Case cases[] = {{"-r 44100 -c 2 -b 16", 2, 44100, 44100},
                        {"-r 22050 -c 1 -b 16", 1, 22050, 22050},
                        {"-r 22050 -c 1 -b 8 -e unsigned-integer", 1, 22050, 22050},
                        {"-r 44100 -c 2 -b 8 -e unsigned-integer", 2, 44100, 44100},
                        {"-r 96000 -c 2 -b 16", 2, 96000, 48000}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string source = Sox("in" + std::to_string(index++) + ".wav", c.format, 1.5);
    batch.ConvertToWMA(Item(source));
    const TDecoded decoded = DecodeWma(ReplaceExtension(source, ".wma"));
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.rate, c.output_rate);
    // Within one encoder frame (2048 samples at these rates) of the source's play time.
    const QWORD expected = QWORD(1.5 * c.output_rate);
    EXPECT_GE(decoded.frames, expected);
    EXPECT_LT(decoded.frames, expected + 2048);
    EXPECT_EQ(view.last_percent, 100);
  }
  // No item of the loop may end up refused.
  EXPECT_TRUE(batch.Unconverted().empty());
}

// Both runs write the same output path, so each size is taken before the next run replaces the
// file. The 160 kbit/s file must be more than three times the 32 kbit/s one.
TEST_F(WmaTargetTest, HigherBitrateGivesALargerFile) {
  const std::string source = Sox("tone.wav", "-r 44100 -c 2 -b 16", 3.0);
  std::vector<std::uintmax_t> sizes;
  for (const std::int32_t kbits : {32, 160}) {
    batch.Settings.WMABitrate = kbits;
    batch.ConvertToWMA(Item(source));
    sizes.push_back(std::filesystem::file_size(ReplaceExtension(source, ".wma")));
  }
  EXPECT_LT(sizes[0] * 3, sizes[1]);
}

// The first progress pause requests the abort. The output must still decode as stereo audio,
// shorter than one second of the five, and the progress must stop below 100.
TEST_F(WmaTargetTest, AbortFinishesAShorterFileWithoutTheFullMark) {
  const std::string source = Sox("long.wav", "-r 44100 -c 2 -b 16", 5.0);
  view.on_chunk = [] { AbortRequested = true; };
  batch.ConvertToWMA(Item(source));
  const TDecoded decoded = DecodeWma(ReplaceExtension(source, ".wma"));
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_GT(decoded.frames, 0u);
  EXPECT_LT(decoded.frames, 44100u);
  EXPECT_LT(view.last_percent, 100);
}

// Besides the exception, no output or leftover file may appear: the folder holds only the source.
TEST_F(WmaTargetTest, SourceThatCannotBeOpenedGetsNoOutputAndIsRefused) {
  const std::string source = dir.File("broken.wav");
  WriteFile(source, "RIFF not really");
  EXPECT_THROW(batch.ConvertToWMA(Item(source)), EUnconverted);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"broken.wav"});
}

// Tags are refused on a file opened without BASS_WMA_ENCODE_TAGS, for a null text (an empty text
// is taken), and once audio has been written. Writes must be whole stereo frames, and a closed
// handle refuses writes and a second close.
TEST(WmaEncoderTags, AreTakenOnlyWhenAskedForAndBeforeTheAudio) {
  TempDir dir;
  const short silence[64] = {};
  const HWMENCODE tagged =
      BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_TAGS, 128000, dir.File("a.wma").c_str());
  const HWMENCODE plain = BASS_WMA_EncodeOpenFile(44100, 0, 128000, dir.File("b.wma").c_str());
  ASSERT_NE(tagged, 0u);
  ASSERT_NE(plain, 0u);
  EXPECT_TRUE(BASS_WMA_EncodeSetTag(tagged, "Title", ""));
  EXPECT_FALSE(BASS_WMA_EncodeSetTag(tagged, "Title", nullptr));
  EXPECT_FALSE(BASS_WMA_EncodeSetTag(plain, "Title", "x"));
  EXPECT_TRUE(BASS_WMA_EncodeWrite(tagged, silence, sizeof silence));
  EXPECT_FALSE(BASS_WMA_EncodeWrite(tagged, silence, 3));  // not whole stereo frames
  EXPECT_FALSE(BASS_WMA_EncodeSetTag(tagged, "Author", "late"));
  EXPECT_TRUE(BASS_WMA_EncodeClose(tagged));
  EXPECT_TRUE(BASS_WMA_EncodeClose(plain));
  EXPECT_FALSE(BASS_WMA_EncodeWrite(tagged, silence, sizeof silence));
  EXPECT_FALSE(BASS_WMA_EncodeClose(tagged));
  // Cleared so that the ENOENT checked next comes from this open of a file in a folder that does
  // not exist.
  errno = 0;
  EXPECT_EQ(BASS_WMA_EncodeOpenFile(44100, 0, 128000, dir.File("no/such/folder.wma").c_str()), 0u);
  EXPECT_EQ(errno, ENOENT);
}
