// The OGG target over WAV sources: the module loaded once and only for OGG output, the
// outputs as libvorbisfile decodes them, abort, and sources that cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "VorbisTestSupport.h"
#include "bindings/VorbisDll.h"
#include "convert/BatchDriver.h"
#include "core/Paths.h"
#include "test_support.h"

namespace {

struct OggTargetTest : ::testing::Test {
  TempDir dir;
  TQuietView view;
  TBatchDriver batch{view, dir.Path() + "/"};
  void SetUp() override {
    AbortRequested = false;
    // VorbisDll() is shared across tests; SetUp points it at the module built with the tests
    // before any conversion can load it.
    VorbisDll().SetPath(BuiltVorbisModule());
  }

  // MakeTone writes a tone using the given sox format options. A failure is reported as a test
  // error, but the path is still returned.
  std::string Sox(const std::string& name, const std::string& format, double seconds = 1.0) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(MakeTone(path, format, seconds));
    return path;
  }
  static TAInfo Item(const std::string& path) {
    TAInfo info;
    info.Path = path;
    return info;
  }
  static TListRow Row(const std::string& path) {
    TListRow row;
    row.Caption = "Title";
    // The source path goes in the second sub-item; the caption and the other sub-items carry the
    // texts for the tag.
    row.SubItems = {"", path, "Album", "Artist", "Comment", "Genre", "1999"};
    return row;
  }
};

}  // namespace

TEST_F(OggTargetTest, ModuleIsLoadedOnceForTwoFilesAndNeverForOtherTargets) {
  const std::string first = Sox("a.wav", "-r 8000 -c 1 -b 16");
  const std::string second = Sox("b.wav", "-r 8000 -c 1 -b 16");
  std::filesystem::create_directory(dir.File("wav"));
  // An earlier test may already have loaded the module, so the count and the state are taken
  // before the batches and compared against these starting values.
  const int attempts = VorbisDll().LoadAttempts();
  const bool loaded_before = VorbisDll().IsLoaded();
  // A WAV batch must neither try to load the module nor change whether it is loaded.
  batch.ConvertList(TAudioFormat::WAV, dir.File("wav"), false, {Row(first), Row(second)});
  EXPECT_EQ(VorbisDll().LoadAttempts(), attempts);
  EXPECT_EQ(VorbisDll().IsLoaded(), loaded_before);

  // The folder of the first batch stays set.
  batch.ConvertList(TAudioFormat::OGG, "", false, {Row(first), Row(second)});
  // Two OGG files add at most one load attempt: one if nothing had loaded the module yet, none if
  // it was already loaded.
  EXPECT_EQ(VorbisDll().LoadAttempts(), attempts + (loaded_before ? 0 : 1));
  EXPECT_TRUE(VorbisDll().IsLoaded());
  for (const char* out : {"wav/a.ogg", "wav/b.ogg"})
    EXPECT_TRUE(DecodeOgg(dir.File(out)).opened) << out;
}

TEST_F(OggTargetTest, OutputsDecodeToTheSourceFormatAndLengthWithTheRowTexts) {
  struct Case {
    const char* format;
    int channels;
    long rate;
  };
  // The 8-bit sources are unsigned, as WAV stores 8-bit samples. Each case must decode to its own
  // channel count and rate.
  const Case cases[] = {{"-r 44100 -c 2 -b 16", 2, 44100},
                        {"-r 22050 -c 1 -b 16", 1, 22050},
                        {"-r 22050 -c 1 -b 8 -e unsigned-integer", 1, 22050},
                        {"-r 44100 -c 2 -b 8 -e unsigned-integer", 2, 44100}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string source = Sox("in" + std::to_string(index++) + ".wav", c.format, 1.5);
    // The year is given as 1999, yet the expected comment list below has no entry for it and ends
    // with the ENCODER entry.
    batch.ConvertToOGG(TAInfo{source, 0, "Title", "Album", "Artist", "Comment", "Genre", "1999"});
    const std::string out = ReplaceExtension(source, ".ogg");
    EXPECT_TRUE(RunTool("ogginfo -q " + out + " >/dev/null"));
    const TOggDecoded decoded = DecodeOgg(out);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.rate, c.rate);
    // 1.5 s at 22050 Hz is exactly 33075 frames, so the output must hold every source frame, no
    // more and no fewer.
    EXPECT_EQ(decoded.frames, static_cast<long long>(1.5 * c.rate));
    EXPECT_EQ(decoded.comments, (std::vector<std::string>{"TITLE=Title", "ARTIST=Artist",
                                                          "ALBUM=Album", "COMMENT=Comment",
                                                          "GENRE=Genre", "ENCODER=Sonivert 2003"}));
    EXPECT_EQ(view.last_percent, 100);
  }
}

TEST_F(OggTargetTest, AbortEndsAClosedShorterStreamAtTheFullMark) {
  const std::string source = Sox("long.wav", "-r 44100 -c 2 -b 16", 5.0);
  // TQuietView's on_chunk takes no argument, so abort is requested at the very first chunk.
  view.on_chunk = [] { AbortRequested = true; };
  batch.ConvertToOGG(Item(source));
  const std::string out = ReplaceExtension(source, ".ogg");
  // ogginfo must accept the cut stream, which shows that the stream was closed rather than left
  // open.
  EXPECT_TRUE(RunTool("ogginfo -q " + out + " >/dev/null"));
  const TOggDecoded decoded = DecodeOgg(out);
  EXPECT_GT(decoded.frames, 0);
  // 5 s at 44100 Hz is 220500 frames, so fewer frames shows the abort took effect, while progress
  // still ends at 100.
  EXPECT_LT(decoded.frames, 44100 * 5);
  EXPECT_EQ(view.last_percent, 100);
}

TEST_F(OggTargetTest, SourceThatCannotBeOpenedLeavesNoFileAndIsRefused) {
  const std::string source = dir.File("broken.wav");
  // The text begins like a RIFF file, so it is refused for what follows those four bytes, and no
  // .ogg is left behind.
  WriteFile(source, "RIFF not really");
  EXPECT_THROW(batch.ConvertToOGG(Item(source)), EUnconverted);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"broken.wav"});
}
