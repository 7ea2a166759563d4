// The MP3 target inside the batch engine: the coder's settings from the quality record,
// RunningCoder's lifetime, the ID3v1 tag from the item, abort and unopenable sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Mp3FrameWalk.h"
#include "convert/BatchDriver.h"
#include "lamecoder/LameCoder.h"
#include "test_support.h"

namespace {

// Records what the batch engine reports during a conversion. chunks counts the ProcessMessages
// calls and percent keeps the last current-file position. coder_running becomes false for good if
// RunningCoder is null at any ProcessMessages call. on_chunk receives the chunk number counting
// from 1, so a test can act at a chosen chunk.
struct TChunkView : TConvertView {
  int chunks = 0, percent = -1;
  bool coder_running = true;
  std::function<void(int)> on_chunk;
  void SetCurrentFileText(const std::string&) override {}
  void SetFileCounterText(const std::string&) override {}
  void SetCurrentProgress(int position, const std::string&) override { percent = position; }
  void SetOverallProgress(int, const std::string&) override {}
  void SetApplicationTitle(const std::string&) override {}
  void ProcessMessages() override {
    coder_running = coder_running && RunningCoder != nullptr;
    if (on_chunk) on_chunk(++chunks);
  }
  void ShowMessage(const std::string&) override {}
  void HideAndTerminate() override {}
};

// Members are built in declaration order, so dir and view exist before batch, which takes the view
// and the temporary folder, with a trailing slash, as its output location.
struct Mp3TargetTest : ::testing::Test {
  TempDir dir;
  TChunkView view;
  TBatchDriver batch{view, dir.Path() + "/"};
  void SetUp() override {
    // AbortRequested is global and the abort test leaves it set, so each test clears it first.
    AbortRequested = false;
    batch.FileCount = 1;
  }
  // Writes a 44.1 kHz stereo 16-bit WAV tone of the given length and fills every text the MP3 tag
  // is later checked against.
  TAInfo Item(const std::string& name, double seconds = 1.0) {
    TAInfo info;
    info.Path = dir.File(name);
    WriteFile(info.Path, WavBytes(44100, 2, 16, PcmBytes(Tone(44100, 2, seconds))));
    info.Title = "Title";
    info.Album = "Album";
    info.Artist = "Artist";
    info.Comment = "Comment";
    info.Genre = "Rock";
    info.Year = "2003";
    return info;
  }
};

// The ID3v1 block at the end of a file, as the format lays it out.
struct TTagBlock {
  bool found = false;
  std::string title, artist, album, year, comment;
  int genre = -1;
};

// Reads the last 128 bytes as ID3v1: "TAG", then title, artist and album of 30 bytes each, a
// 4-byte year, a 30-byte comment and the genre byte. If the file is shorter than 128 bytes, found
// stays false and genre stays -1.
TTagBlock TagOf(const std::string& bytes) {
  TTagBlock tag;
  if (bytes.size() < 128) return tag;
  const std::string block = bytes.substr(bytes.size() - 128);
  auto field = [&](std::size_t at, std::size_t width) {
    const std::string text = block.substr(at, width);
    // A field ends at its first NUL; if there is none, find gives npos and the whole width is
    // kept.
    return text.substr(0, text.find('\0'));
  };
  tag.found = block.compare(0, 3, "TAG") == 0;
  tag.title = field(3, 30);
  tag.artist = field(33, 30);
  tag.album = field(63, 30);
  tag.year = field(93, 4);
  tag.comment = field(97, 30);
  // The unsigned cast makes a byte of 0xFF read as 255 rather than -1.
  tag.genre = static_cast<unsigned char>(block[127]);
  return tag;
}

}  // namespace

TEST_F(Mp3TargetTest, EncodesWithTheQualitySettingsAndTagsTheResult) {
  batch.Settings.MP3Bitrate = 192;
  const TAInfo info = Item("song.wav");
  batch.ConvertToMP3(info);
  // coder_running shows RunningCoder was set at every progress call, and the next check shows it
  // is cleared once the conversion returns.
  EXPECT_TRUE(view.coder_running);
  EXPECT_EQ(RunningCoder, nullptr);
  EXPECT_EQ(view.percent, 100);
  const std::string mp3 = ReadFile(dir.File("song.mp3"));
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_GT(frames.size(), 30u);
  EXPECT_EQ(frames[1].Bitrate, 192);
  // A constant-bitrate file carries no header tag in its first frame; the bitrate itself is
  // checked on the second frame.
  EXPECT_EQ(VBRHeaderTag(mp3, frames[0]), "");
  // The last frame must end exactly where the 128 tag bytes begin, leaving no gap between audio
  // and tag.
  EXPECT_EQ(frames.back().Offset + frames.back().Length, mp3.size() - 128)
      << "the tag follows the audio";
  const TTagBlock tag = TagOf(mp3);
  EXPECT_TRUE(tag.found);
  EXPECT_EQ(tag.title, "Title");
  EXPECT_EQ(tag.artist, "Artist");
  EXPECT_EQ(tag.album, "Album");
  EXPECT_EQ(tag.year, "2003");
  EXPECT_EQ(tag.comment, "Comment");
  // 17 is what the item's genre text "Rock" becomes, as the case-insensitive "rOcK" case below
  // also expects.
  EXPECT_EQ(tag.genre, 17);
}

TEST_F(Mp3TargetTest, VBRSettingGivesAVBRFileWithItsHeader) {
  batch.Settings.VBR = 1;
  batch.ConvertToMP3(Item("song.wav"));
  const std::string mp3 = ReadFile(dir.File("song.mp3"));
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_GT(frames.size(), 30u);
  EXPECT_EQ(VBRHeaderTag(mp3, frames[0]), "Xing");
  // Frame 0 holds the Xing header, so only the audio frames from index 1 on are held to at least
  // 128 kbit/s.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i].Bitrate, 128);
}

TEST_F(Mp3TargetTest, GenreIsANumbersLowByteOrTheListPosition) {
  struct Case {
    const char* genre;
    int number;
  };
  // Numbers keep their low byte: 300 is 0x12C, giving 0x2C = 44, and -1 gives 255; a leading plus
  // sign is accepted. Names match in any case. An empty, unknown or partly numeric text gives 12.
  const Case cases[] = {{"17", 17}, {"300", 44},           {"-1", 255},
                        {"+5", 5},  {"rOcK", 17},          {"Folk/Rock", 81},
                        {"", 12},   {"No Such Genre", 12}, {"12a", 12}};
  for (const Case& c : cases) {
    // Each case overwrites g.mp3 from a 0.05 s source, which keeps the loop short.
    TAInfo info = Item("g.wav", 0.05);
    info.Genre = c.genre;
    batch.ConvertToMP3(info);
    EXPECT_EQ(TagOf(ReadFile(dir.File("g.mp3"))).genre, c.number) << c.genre;
  }
}

TEST_F(Mp3TargetTest, AbortLeavesAShorterDecodableFileWithItsTag) {
  // Abort is requested from inside the fifth progress call. The test then expects exactly five
  // calls, so no chunk is processed after the request.
  view.on_chunk = [](int chunk) {
    if (chunk == 5) RequestAbort();
  };
  batch.ConvertToMP3(Item("song.wav", 3.0));
  EXPECT_TRUE(AbortRequested);
  EXPECT_EQ(RunningCoder, nullptr);
  EXPECT_EQ(view.chunks, 5);
  const std::string path = dir.File("song.mp3");
  const std::string mp3 = ReadFile(path);
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_FALSE(frames.empty());
  // A 1 s source gives more than 30 frames in the first test, so fewer than 20 from a 3 s source
  // shows the encoding stopped early.
  EXPECT_LT(frames.size(), 20u);
  EXPECT_EQ(frames.back().Offset + frames.back().Length, mp3.size() - 128);
  EXPECT_TRUE(TagOf(mp3).found);
  // ffmpeg decodes the whole file to a null output and fails on the first error because of
  // -xerror, so the cut file must still decode without error.
  EXPECT_TRUE(RunTool("ffmpeg -v error -xerror -i '" + path + "' -f null -"));
}

TEST_F(Mp3TargetTest, SourceThatCannotBeOpenedIsRefusedAndLeavesNoOutput) {
  TAInfo info;
  info.Path = dir.File("broken.wav");
  WriteFile(info.Path, "not audio at all");
  // The text has no WAV structure, so the conversion throws EUnconverted. Afterwards only the
  // source remains in the folder, and RunningCoder is null again.
  EXPECT_THROW(batch.ConvertToMP3(info), EUnconverted);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"broken.wav"});
  EXPECT_EQ(RunningCoder, nullptr);
}
