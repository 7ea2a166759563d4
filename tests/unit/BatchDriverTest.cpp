// The batch driver under a recording view: progress texts, destination names, the WAV
// writer's output, abort, unconvertible sources and the hand-off list's messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "convert/BatchDriver.h"
#include "core/ByteOrder.h"
#include "core/HandOffList.h"
#include "test_support.h"

namespace {

// Each view callback only records its argument so the tests can read back what the driver showed.
// counter keeps the latest file counter text and counters keeps every one in order. fp and tp
// start at -1, so a progress bar that was never set can be told apart.
struct TRecordingView : TConvertView {
  std::string current_file, counter, title, gb1, gb2;
  int fp = -1, tp = -1, chunks = 0;
  std::vector<std::string> messages, counters;
  bool terminated = false;
  std::function<void(int)> on_chunk;

  void SetCurrentFileText(const std::string& t) override { current_file = t; }
  void SetFileCounterText(const std::string& t) override { counters.push_back(counter = t); }
  void SetCurrentProgress(int p, const std::string& c) override { fp = p, gb1 = c; }
  void SetOverallProgress(int p, const std::string& c) override { tp = p, gb2 = c; }
  void SetApplicationTitle(const std::string& t) override { title = t; }
  // Counts every ProcessMessages call and passes the running count to on_chunk. In the abort test
  // each call matches one 10240-byte chunk written, so the hook can abort after a chosen number of
  // chunks.
  void ProcessMessages() override {
    if (on_chunk) on_chunk(++chunks);
  }
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  void HideAndTerminate() override { terminated = true; }
};

struct BatchTest : ::testing::Test {
  TempDir dir;
  TRecordingView view;
  // The driver gets the temp folder, with a trailing slash, as its base; the tests put the
  // hand-off list fns and the settings file sv.cfg there.
  TBatchDriver batch{view, dir.Path() + "/"};
  void SetUp() override {
    // AbortRequested is global and a test that aborts leaves it set, so each test clears it before
    // converting.
    AbortRequested = false;
    std::filesystem::create_directory(dir.File("out"));
  }

  // The driver takes a row's Caption as the title and SubItems[1] as the source path.
  TListRow Row(const std::string& path, const std::string& title = "T") {
    TListRow row;
    row.Caption = title;
    row.SubItems[1] = path;
    return row;
  }
  std::string Sox(const std::string& name, const std::string& format) {
    const std::string path = dir.File(name);
    // format is passed to MakeTone as the tone's sample options; a failure marks the test failed,
    // but the path is still returned.
    EXPECT_TRUE(MakeTone(path, format));
    return path;
  }
};

// WAV header fields are little-endian, so these read 4 or 2 bytes at an offset in that order.
std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(GetLe(reinterpret_cast<const std::uint8_t*>(&bytes[at]), 4));
}
std::uint16_t Le16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(GetLe(reinterpret_cast<const std::uint8_t*>(&bytes[at]), 2));
}

// The PCM bytes of a WAV file made by sox (its data chunk).
std::string DataChunkOf(const std::string& wav) {
  // The chunk's size field follows its four-byte id and the PCM follows the size, hence the
  // offsets +4 and +8.
  const std::size_t at = wav.find("data");
  return wav.substr(at + 8, Le32At(wav, at + 4));
}

}  // namespace

TEST_F(BatchTest, ShowProgressFormatsBothFiguresAndTheTitle) {
  struct Case {
    int count, index, percent;
    const char* gb1;
    const char* gb2;
    const char* title;
  };
  // Overall is (FileIndex*100 + percent)/FileCount, truncated: {7,0,99} gives 99/7 = 14 and
  // {8,1,42} gives 142/8 = 17. Figures under 10 get a leading zero, while 100 keeps three digits.
  const Case cases[] = {
      {3, 1, 50, "Current File Progress [50%]", "Overall Progress [50%]", "50% - 50%."},
      {7, 0, 99, "Current File Progress [99%]", "Overall Progress [14%]", "99% - 14%."},
      {1, 0, 5, "Current File Progress [05%]", "Overall Progress [05%]", "05% - 05%."},
      {8, 1, 42, "Current File Progress [42%]", "Overall Progress [17%]", "42% - 17%."},
      {1, 0, 100, "Current File Progress [100%]", "Overall Progress [100%]", "100% - 100%."}};
  for (const Case& c : cases) {
    batch.FileCount = c.count;
    batch.FileIndex = c.index;
    batch.ShowProgress(c.percent);
    EXPECT_EQ(view.gb1, c.gb1);
    EXPECT_EQ(view.gb2, c.gb2);
    EXPECT_EQ(view.title, c.title);
  }
}

TEST_F(BatchTest, DestinationNameFollowsFolderAndCdRules) {
  TAInfo info;
  info.Path = "/a/song.mp3";
  info.Title = "AC/DC: Live?";
  // Without a DestFolder the result sits beside the source and takes the new extension.
  EXPECT_EQ(batch.DestinationName(info, ".wav"), "/a/song.wav");
  batch.DestFolder = "/out/";
  EXPECT_EQ(batch.DestinationName(info, ".wav"), "/out/song.wav");
  batch.CDMode = true;
  // In CD mode the title names the file, with '/', ':' and '?' each replaced by '_'; the space
  // stays.
  EXPECT_EQ(batch.DestinationName(info, ".wav"), "/out/AC_DC_ Live_.wav");
}

TEST_F(BatchTest, ListModeWritesExactHeadersAndTheSourceAudio) {
  struct Case {
    const char* format;
    unsigned channels, rate, bits, align, bytes_per_second;
  };
  // Block align is channels*bits/8 and byte rate is rate*align: 2*16/8 = 4 and 44100*4 = 176400
  // here, or 1 and 22050 for 8-bit mono.
  const Case cases[] = {{"-r 44100 -c 2 -b 16", 2, 44100, 16, 4, 176400},
                        {"-r 22050 -c 1 -b 8 -e unsigned-integer", 1, 22050, 8, 1, 22050}};
  std::vector<TListRow> rows;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    rows.push_back(Row(Sox("in" + std::to_string(i) + ".wav", cases[i].format)));
  // A hand-off list is planted to show that list mode removes it too.
  WriteFile(dir.File("fns"), "DestFormat=NA\r\n");

  // The third argument is false, so the sources stay in place.
  batch.ConvertList(TAudioFormat::WAV, dir.File("out"), false, rows);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string out = ReadFile(dir.File("out/in" + std::to_string(i) + ".wav"));
    const std::string audio = DataChunkOf(ReadFile(rows[i].SubItems[1]));
    // Each output is a plain 44-byte header followed by the source's PCM unchanged. The RIFF size
    // is data + 36, the fmt size is 16 and the format tag is 1.
    ASSERT_EQ(out.size(), audio.size() + 44);
    EXPECT_EQ(out.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32At(out, 4), audio.size() + 36);
    EXPECT_EQ(out.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32At(out, 16), 16u);
    EXPECT_EQ(Le16At(out, 20), 1u);
    EXPECT_EQ(Le16At(out, 22), c.channels);
    EXPECT_EQ(Le32At(out, 24), c.rate);
    EXPECT_EQ(Le32At(out, 28), c.bytes_per_second);
    EXPECT_EQ(Le16At(out, 32), c.align);
    EXPECT_EQ(Le16At(out, 34), c.bits);
    EXPECT_EQ(out.substr(36, 4), "data");
    EXPECT_EQ(Le32At(out, 40), audio.size());
    EXPECT_EQ(out.substr(44), audio);
  }
  EXPECT_EQ(view.counters, (std::vector<std::string>{"File 1 of 2.", "File 2 of 2."}));
  EXPECT_EQ(view.title, "Job's Done!");
  EXPECT_EQ(view.messages, std::vector<std::string>{"Job's Done!"});
  EXPECT_FALSE(std::filesystem::exists(dir.File("fns")));
  EXPECT_TRUE(view.terminated);
}

TEST_F(BatchTest, AbortLeavesAValidShortWavAndConvertsNoFurtherSource) {
  const std::string first = Sox("long.wav", "-r 44100 -c 2 -b 16");
  const std::string second = Sox("next.wav", "-r 44100 -c 2 -b 16");
  // The third ProcessMessages call requests an abort, so the first file stops after three chunks.
  view.on_chunk = [](int chunk) {
    if (chunk == 3) RequestAbort();
  };
  batch.ConvertList(TAudioFormat::WAV, dir.File("out"), false, {Row(first), Row(second)});

  const std::string out = ReadFile(dir.File("out/long.wav"));
  // Only three 10240-byte chunks follow the header, and both size fields match that shortened
  // length.
  EXPECT_EQ(out.size(), 44u + 3 * 10240);
  EXPECT_EQ(Le32At(out, 4), out.size() - 8);
  EXPECT_EQ(Le32At(out, 40), out.size() - 44);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/next.wav")));
  // An aborted batch still ends with the usual completion message and no failure list.
  EXPECT_EQ(view.messages, std::vector<std::string>{"Job's Done!"});
}

TEST_F(BatchTest, UnopenableSourcesLeaveNoOutputAndAreNamedOnce) {
  WriteFile(dir.File("garbage.mp3"), std::string(5000, 'x'));
  const std::string good = Sox("good.wav", "-r 8000 -c 1 -b 16");
  // The third argument true replaces sources: a source that was converted is deleted afterwards.
  batch.ConvertList(TAudioFormat::WAV, dir.File("out"), true,
                    {Row(dir.File("missing.ogg")), Row(dir.File("garbage.mp3")), Row(good)});
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/missing.wav")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/garbage.wav")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("out/good.wav")));
  // Both failures come in one message before the completion message, each path followed by its
  // reason, in list order.
  ASSERT_EQ(view.messages.size(), 2u);
  EXPECT_EQ(view.messages[0], "These files could not be converted:\n" + dir.File("missing.ogg") +
                                  ": It cannot be opened as audio.\n" + dir.File("garbage.mp3") +
                                  ": It cannot be opened as audio.");
  EXPECT_EQ(view.messages[1], "Job's Done!");
  // With "replace", only the source that was converted is deleted.
  EXPECT_TRUE(std::filesystem::exists(dir.File("garbage.mp3")));
  EXPECT_FALSE(std::filesystem::exists(good));
}

TEST_F(BatchTest, HandOffListProblemsAreReportedAndKeepTheList) {
  struct Case {
    const char* content;
    const char* message;
  };
  // A missing list, or a folder in its place, counts as lost. A list that exists but has no usable
  // target or no files is empty or invalid; this includes DestFormat=NA and an empty DestFormat.
  const Case cases[] = {{nullptr, "File list is lost. Can not continue."},
                        {"folder", "File list is lost. Can not continue."},
                        {"", "File list is empty or invalid."},
                        {"DestFormat=NA\r\n", "File list is empty or invalid."},
                        {"DestFormat=WAV\r\n", "File list is empty or invalid."},
                        {"DestFormat=\r\n/x.mp3\r\n", "File list is empty or invalid."}};
  for (const Case& c : cases) {
    // A fresh view and driver for each case keep the messages from adding up across cases.
    TRecordingView v;
    TBatchDriver b(v, dir.Path() + "/");
    // remove_all clears both the file and the folder a previous case may have left.
    std::filesystem::remove_all(dir.File("fns"));
    if (c.content && std::string(c.content) == "folder")
      std::filesystem::create_directory(dir.File("fns"));
    else if (c.content)
      WriteFile(dir.File("fns"), c.content);
    b.ConvertHandOffList();
    EXPECT_EQ(v.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(v.terminated);
    // A list that cannot be used stays on disk, unlike one whose run completed.
    EXPECT_EQ(std::filesystem::exists(dir.File("fns")), c.content != nullptr);
  }
}

TEST_F(BatchTest, HandOffTargetIsCaseSensitiveAndTheSourceIsNeverItsOwnDestination) {
  const std::string mp3_named = Sox("tone.mp3.wav", "-r 8000 -c 1 -b 16");
  // With lowercase wav the run completes with no failure listed, so the target is not taken as
  // WAV. As WAV it would collide with this source, as the second half shows.
  WriteFile(dir.File("fns"), "DestFormat=wav\r\n" + mp3_named + "\r\n");
  batch.ConvertHandOffList();
  EXPECT_EQ(view.messages, std::vector<std::string>{"Job's Done!"});
  EXPECT_FALSE(std::filesystem::exists(dir.File("fns")));

  // A WAV source converted to WAV beside itself is skipped, never truncated.
  TRecordingView v;
  TBatchDriver b(v, dir.Path() + "/");
  const std::string before = ReadFile(mp3_named);
  // Uppercase WAV makes the destination beside the source the same path as the source itself.
  WriteFile(dir.File("fns"), "DestFormat=WAV\r\n" + mp3_named + "\r\n");
  b.ConvertHandOffList();
  EXPECT_EQ(ReadFile(mp3_named), before);
  ASSERT_EQ(v.messages.size(), 2u);
  EXPECT_EQ(v.messages[0], "These files could not be converted:\n" + mp3_named +
                               ": Its result would overwrite it.");
}

TEST_F(BatchTest, LoadSettingsReplacesAShortFileByTheDefaults) {
  // A settings file one byte short of 20 is not used: LoadSettings writes the 20-byte defaults
  // over it, with an MP3 bitrate of 128.
  WriteFile(dir.File("sv.cfg"), std::string(19, '\x01'));
  batch.LoadSettings();
  EXPECT_EQ(ReadFile(dir.File("sv.cfg")).size(), 20u);
  EXPECT_EQ(batch.Settings.MP3Bitrate, 128);
}
