// A result counts only when it is complete: it is written under a temporary name and renamed
// when whole; a failure names the output and the system's reason and leaves no result; no
// result overwrites a source of its batch; "replace" deletes a source only after its result
// is whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "VorbisTestSupport.h"
#include "bindings/VorbisDll.h"
#include "convert/BatchDriver.h"
#include "core/Paths.h"
#include "test_support.h"

namespace {

// While it lives, files this process writes fail past `bytes` as on a full disk (with EFBIG,
// "File too large"): a fault that needs no privileges.
class TFileSizeLimit {
 public:
  // Lowers only the soft limit on file size and ignores SIGXFSZ, whose default action ends the
  // process when a write passes the limit. With the signal ignored, the write fails with EFBIG
  // instead, the error the tests expect. The prior limits are kept in saved_ first so the
  // destructor can put them back.
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, SIG_IGN);
    // Starting from the saved record keeps the hard limit as it was, so restoring the soft limit
    // later needs no privileges.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the saved limits so files written after this scope, such as the next test's tones,
  // can grow freely.
  ~TFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  // A copy would restore the same limits a second time from its own destructor.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// The tests read each source path back from SubItems[1], where this row puts it.
TListRow Row(const std::string& path) {
  TListRow row;
  row.Caption = "T";
  row.SubItems[1] = path;
  return row;
}

// Each test gets a fresh temporary folder with an empty out subfolder, a view that records
// messages instead of showing them, and a batch driver rooted in that folder.
struct ResultsTest : ::testing::Test {
  TempDir dir;
  TQuietView view;
  // Members are built in declaration order, so batch must stay declared after dir and view, which
  // it takes.
  TBatchDriver batch{view, dir.Path() + "/"};
  void SetUp() override {
    // The abort flag is shared, so an abort requested by one test would otherwise carry over into
    // the next.
    AbortRequested = false;
    // The OGG target needs the encoder module built beside the program.
    VorbisDll().SetPath(BuiltVorbisModule());
    std::filesystem::create_directory(dir.File("out"));
  }
  // Makes a 44100 Hz, stereo, 16-bit tone of the given length. EXPECT rather than ASSERT still
  // returns the path when the tool fails, so the test goes on and fails later.
  std::string Tone(const std::string& name, double seconds = 2.0) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(MakeTone(path, "-r 44100 -c 2 -b 16", seconds));
    return path;
  }
  std::vector<TListRow> Tones(int count) {
    std::vector<TListRow> rows;
    // Sources are named s0.wav, s1.wav and so on; the checks of the out folder rely on these
    // names.
    for (int i = 0; i < count; ++i) rows.push_back(Row(Tone("s" + std::to_string(i) + ".wav")));
    return rows;
  }
};

// Runs each test once per target format listed in INSTANTIATE_TEST_SUITE_P below.
struct TargetFaultTest : ResultsTest, ::testing::WithParamInterface<TAudioFormat> {
  std::string Out(const TListRow& row) const {
    // The result path the batch is expected to use is the source's file name inside out, with its
    // extension replaced by the target's; for the WAV target, s0.wav gives out/s0.wav.
    return ReplaceExtension(dir.File("out/" + FileNamePart(row.SubItems[1])),
                            ExtensionOf(GetParam()));
  }
};

}  // namespace

// Writes go to a temporary file in the same folder as the final name, so the closing rename stays
// within one file system; the leading dot hides that file.
TEST(ResultFile, IsWrittenUnderAHiddenNameBesideItsFinalNameAndRenamedWhenWhole) {
  TempDir dir;
  const std::string final_path = dir.File("a.wav");
  WriteFile(final_path, "earlier");
  {
    TResultFile result(final_path);
    EXPECT_EQ(std::filesystem::path(result.TempPath()).parent_path(), dir.Path());
    EXPECT_EQ(FileNamePart(result.TempPath()).front(), '.');
    // Write appends "new!", then WriteAt patches offset 0 in place, so the whole result reads
    // "New!".
    result.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("new!"), 4));
    result.WriteAt(0, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("N"), 1));
    // Until Commit, the earlier file at the final name is untouched.
    EXPECT_EQ(ReadFile(final_path), "earlier");
    result.Commit();
  }
  EXPECT_EQ(ReadFile(final_path), "New!");
  // Commit renames the temporary file, so no second file remains.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.wav"});
}

// Leaving scope without Commit discards the three written bytes together with their temporary
// file.
TEST(ResultFile, OneNotCommittedLeavesNothingAndKeepsTheEarlierFile) {
  TempDir dir;
  WriteFile(dir.File("a.wav"), "earlier");
  {
    TResultFile result(dir.File("a.wav"));
    result.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("cut"), 3));
  }
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.wav"});
  EXPECT_EQ(ReadFile(dir.File("a.wav")), "earlier");
}

// Each error message has the form "Cannot <action> <final path>: <system reason>." and names the
// final path, not the temporary one.
TEST(ResultFile, FailuresNameTheOutputAndTheSystemsReason) {
  TempDir dir;
  const std::string missing = dir.File("gone/a.wav");
  try {
    TResultFile result(missing);
    ADD_FAILURE() << "created in a missing folder";
  } catch (const EResultError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create " + missing + ": No such file or directory.");
  }

  // Writes are gathered in a buffer: one that falls short shows when the buffer is written,
  // at the latest when the result is closed, and never as a whole result.
  const std::string full = dir.File("full.wav");
  // Both sizes, 4096 and 3 << 20 = 3,145,728 bytes, exceed the 1000-byte limit. Whether the
  // failure surfaces in Write or only in Commit, the message must be the same.
  for (const std::size_t size : {std::size_t(4096), std::size_t(3) << 20}) {
    try {
      TResultFile result(full);
      const std::vector<std::uint8_t> bytes(size);
      // The limit is set after the constructor, so the temporary file is created and only the
      // writes are limited.
      const TFileSizeLimit limit(1000);
      result.Write(bytes);
      result.Commit();
      ADD_FAILURE() << "wrote past the limit";
    } catch (const EResultError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot write " + full + ": File too large.");
    }
  }
  // No Commit follows, so WriteAt itself must report the failure. Offsets 4 and 40 both lie inside
  // the 4096 bytes already written.
  for (const std::size_t header_at : {std::size_t(4), std::size_t(40)}) {
    try {
      TResultFile result(full);
      const std::vector<std::uint8_t> bytes(4096);
      const TFileSizeLimit limit(1000);
      result.Write(bytes);
      result.WriteAt(header_at, std::vector<std::uint8_t>(4));
      ADD_FAILURE() << "wrote past the limit";
    } catch (const EResultError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot write " + full + ": File too large.");
    }
  }

  // The folder exists when the temporary file is made and is gone when Commit renames it, so the
  // step that fails is the save.
  std::filesystem::create_directory(dir.File("removed"));
  const std::string removed = dir.File("removed/a.wav");
  try {
    TResultFile result(removed);
    std::filesystem::remove_all(dir.File("removed"));
    result.Commit();
    ADD_FAILURE() << "saved into a removed folder";
  } catch (const EResultError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot save " + removed + ": No such file or directory.");
  }
  // Nothing survives in the temporary folder: no result, no temporary file and no removed folder.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{});
}

TEST_P(TargetFaultTest, AFullDiskNamesEveryFailedResultLeavesNoneAndDeletesNoSource) {
  // The sources are made before the limit takes hold, so they are whole.
  const std::vector<TListRow> rows = Tones(3);
  // A file already at the first result's name must survive the failed conversion over it.
  WriteFile(Out(rows[0]), "earlier");
  {
    // Every result runs past 8000 bytes, so each conversion fails while writing.
    const TFileSizeLimit limit(8000);
    // With true, the batch deletes each source whose result is whole, as the replace tests below
    // show; here no source may go.
    batch.ConvertList(GetParam(), dir.File("out"), true, rows);
  }
  // The summary lists every failed source with its reason, one per line in batch order, and the
  // closing message follows it.
  std::string expected = "These files could not be converted:";
  for (const TListRow& row : rows)
    expected += "\n" + row.SubItems[1] + ": Cannot write " + Out(row) + ": File too large.";
  EXPECT_EQ(view.messages, (std::vector<std::string>{expected, "Job's Done!"}));
  // The earlier file is the only one left: no failed result or temporary file remains.
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{FileNamePart(Out(rows[0]))});
  EXPECT_EQ(ReadFile(Out(rows[0])), "earlier");
  for (const TListRow& row : rows) EXPECT_TRUE(std::filesystem::exists(row.SubItems[1]));
}

TEST_P(TargetFaultTest, AFolderRemovedMidBatchNamesEveryFailedResultAndDeletesNoSource) {
  const std::vector<TListRow> rows = Tones(3);
  int chunks = 0;
  // Runs on each chunk the batch handles; the second call removes out while the first source is
  // being converted.
  view.on_chunk = [&] {
    if (++chunks == 2) std::filesystem::remove_all(dir.File("out"));
  };
  batch.ConvertList(GetParam(), dir.File("out"), true, rows);
  // ASSERT stops the test before the loop could index past a short list.
  ASSERT_EQ(batch.Unconverted().size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The first source's temporary file already exists when the folder goes, so its rename fails
    // ("save"). The later sources cannot even create their temporary files ("create").
    const std::string action = i == 0 ? "save " : "create ";
    EXPECT_EQ(batch.Unconverted()[i].Source, rows[i].SubItems[1]);
    EXPECT_EQ(batch.Unconverted()[i].Reason,
              "Cannot " + action + Out(rows[i]) + ": No such file or directory.");
    EXPECT_TRUE(std::filesystem::exists(rows[i].SubItems[1]));
  }
  // The batch does not recreate the removed folder.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
  EXPECT_EQ(view.messages.back(), "Job's Done!");
}

TEST_P(TargetFaultTest, ASourceWithoutAudioIsNamedAndLeavesNoResult) {
  const std::string empty = dir.File("empty.wav");
  // trim 0 0 leaves a WAV file with no samples.
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 " + empty + " trim 0 0"));
  batch.ConvertList(GetParam(), dir.File("out"), true, {Row(empty)});
  EXPECT_EQ(batch.Unconverted(),
            (std::vector<TBatchDriver::TNotedSource>{{empty, "It holds no audio."}}));
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(empty));
}

TEST_P(TargetFaultTest, WithoutKeepingAbortedResultsAnAbortLeavesTheEarlierFileAndTheSource) {
  const std::vector<TListRow> rows = Tones(1);
  const std::string& source = rows[0].SubItems[1];
  WriteFile(Out(rows[0]), "earlier");
  // ConvertItem takes no folder argument, so DestFolder is set by hand, with a trailing slash like
  // the root given at construction.
  batch.KeepAbortedResults = false;
  batch.DestFolder = dir.File("out") + "/";
  // Abort is requested at the first chunk, so the result is cut short.
  view.on_chunk = [] { RequestAbort(); };
  TAInfo info;
  info.Path = source;
  // false marks the item as not converted, yet an aborted item is not listed among the unconverted
  // sources.
  EXPECT_FALSE(batch.ConvertItem(GetParam(), info, true, TBatchSources({source})));
  EXPECT_TRUE(batch.Unconverted().empty());
  // With KeepAbortedResults off, the cut result is discarded and the earlier file keeps its
  // content.
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{FileNamePart(Out(rows[0]))});
  EXPECT_EQ(ReadFile(Out(rows[0])), "earlier");
  EXPECT_TRUE(std::filesystem::exists(source));
}

// Test names may hold only letters, digits and underscores, so the extension's first character,
// its dot, is skipped and each instance is named by its bare extension.
INSTANTIATE_TEST_SUITE_P(EveryTarget, TargetFaultTest,
                         ::testing::Values(TAudioFormat::WAV, TAudioFormat::MP3, TAudioFormat::WMA,
                                           TAudioFormat::OGG),
                         [](const auto& info) { return std::string(ExtensionOf(info.param) + 1); });

// The empty folder argument puts each result beside its source, as the reasons below show, so
// every listed file's result would land on a source.
TEST_F(ResultsTest, NoResultOverwritesASourceOfTheBatch) {
  const std::string wav = Tone("t.wav", 0.2);
  const std::string mp3 = dir.File("t.mp3");
  // t.mp3 holds only text and is never converted, because its result, t.wav, is itself a listed
  // source.
  WriteFile(mp3, "listed, never converted");
  // Another name of the listed WAV file.
  const std::string linked = dir.File("link.mp3");
  // link.wav and t.wav are one file under two names. The result of link.mp3 would write through
  // link.wav into the listed WAV source, so the check must go by file identity, not by name.
  std::filesystem::create_hard_link(wav, dir.File("link.wav"));
  WriteFile(linked, "listed too");
  const std::string before = ReadFile(wav);
  batch.ConvertList(TAudioFormat::WAV, "", true, {Row(mp3), Row(wav), Row(linked)});
  // Each reason names what would be overwritten; a source whose result would be itself gets the
  // shorter wording.
  EXPECT_EQ(batch.Unconverted(),
            (std::vector<TBatchDriver::TNotedSource>{
                {mp3, "Its result would overwrite " + wav + ", a source of this batch."},
                {wav, "Its result would overwrite it."},
                {linked, "Its result would overwrite " + dir.File("link.wav") +
                             ", a source of this batch."}}));
  // All three files keep their bytes.
  EXPECT_EQ(ReadFile(wav), before);
  EXPECT_EQ(ReadFile(mp3), "listed, never converted");
  EXPECT_EQ(ReadFile(linked), "listed too");
}

TEST_F(ResultsTest, ReplaceKeepsASourceThatCannotBeDeletedAndGoesOn) {
  const std::vector<TListRow> rows = Tones(2);
  const std::string& stuck = rows[0].SubItems[1];
  int chunks = 0;
  // The first source is opened by now; a folder of its name cannot be deleted as a file.
  view.on_chunk = [&] {
    // Only the first call acts. The first source is already open, so its conversion reads on from
    // the moved file while the old path now names a non-empty folder.
    if (++chunks != 1) return;
    std::filesystem::rename(stuck, stuck + ".moved");
    std::filesystem::create_directory(stuck);
    WriteFile(stuck + "/inside", "x");
  };
  // Both conversions succeed; only the deletion of the first source fails, and the batch goes on
  // to the second.
  batch.ConvertList(TAudioFormat::WAV, dir.File("out"), true, rows);
  // A failed deletion is reported in a summary of its own, with the system's reason, and not among
  // the unconverted files.
  EXPECT_EQ(view.messages,
            (std::vector<std::string>{"These files were converted but could not be deleted:\n" +
                                          stuck + ": Is a directory.",
                                      "Job's Done!"}));
  EXPECT_TRUE(std::filesystem::exists(stuck));
  // The second source was converted and then deleted, as replace asks.
  EXPECT_FALSE(std::filesystem::exists(rows[1].SubItems[1]));
  // Both results are whole, including the one whose source could not be deleted.
  EXPECT_EQ(FilesIn(dir.File("out")), (std::vector<std::string>{"s0.wav", "s1.wav"}));
}

TEST_F(ResultsTest, ReplaceKeepsTheSourceOfAnAbortedResult) {
  const std::vector<TListRow> rows = Tones(1);
  view.on_chunk = [] { RequestAbort(); };
  // With replace set, the source of an aborted result is not deleted, though the result file is
  // kept. That file holds a 44-byte WAV header and 10240 bytes of audio written before the abort
  // took hold.
  batch.ConvertList(TAudioFormat::WAV, dir.File("out"), true, rows);
  EXPECT_TRUE(std::filesystem::exists(rows[0].SubItems[1]));
  // The shorter result is kept all the same: it is whole as far as it goes.
  EXPECT_EQ(std::filesystem::file_size(dir.File("out/s0.wav")), 44u + 10240u);
}
