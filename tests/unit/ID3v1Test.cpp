/*
 * Checks the ID3v1 reader and writer against 128-byte tag blocks placed after 1000 filler bytes in
 * temporary files. Each test builds bytes with the fixture helpers, writes them to disk, then
 * drives a TID3v1 through ReadTag, the setters, SaveTag or RemoveTag. It then compares the getters
 * or the file's bytes with what is expected. A read clears values from an earlier read, so one
 * object can be reused across files. A scoped file-size limit makes writes fail partway, and a
 * save that cannot finish must leave the file untouched.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "Mp3Fixtures.h"
#include "readers/ID3v1.h"

using namespace mp3fixture;

namespace {
// Stands for the audio before the tag; its known size lets tests check that a file is exactly
// kAudio.size() + 128 bytes after a save.
const std::string kAudio(1000, '\x55');

// One row per pair of bytes just before the genre, which hold the last two comment bytes in
// version 1, or a zero and the track number in version 1.1; version is what TagVersion reports, 1
// or 2.
struct TVersionCase {
  std::uint8_t byte125, byte126;
  std::uint8_t version, track;
  const char* comment;
};

class ID3v1Version : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(ID3v1Version, BytesBeforeTheGenrePickVersionTrackAndCommentWidth) {
  const auto& c = GetParam();
  TTempFolder folder;
  // The 30-character comment fills its whole field, so bytes 125 and 126 start as '3' and '4', and
  // the last row keeps them.
  std::string block = Id3v1Block("T", "A", "B", "2003", "abcdefghijklmnopqrstuvwxyz1234", 17);
  // Overwriting after the block is built keeps every other field fixed. Zero then 5 gives version
  // 2 and track 5; a blank then a zero still gives version 2 but track 0; two zeros or two blanks
  // give version 1, with the comment cut to 28 characters.
  block[125] = static_cast<char>(c.byte125);
  block[126] = static_cast<char>(c.byte126);
  TID3v1 tag;
  ASSERT_TRUE(tag.ReadTag(Write(folder.File("a.mp3"), kAudio + block)));
  EXPECT_TRUE(tag.TagFound());
  EXPECT_EQ(tag.TagVersion(), c.version);
  EXPECT_EQ(tag.Track(), c.track);
  EXPECT_EQ(tag.Comment(), c.comment);
  // Genre 17 is checked in every row to show that bytes 125 and 126 never move the genre byte at
  // 127.
  EXPECT_EQ(tag.GenreIndex(), 17);
  EXPECT_EQ(tag.GenreName(), "Rock");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ID3v1Version,
    ::testing::Values(TVersionCase{0, 5, 2, 5, "abcdefghijklmnopqrstuvwxyz12"},
                      TVersionCase{32, 32, 1, 0, "abcdefghijklmnopqrstuvwxyz12"},
                      TVersionCase{0, 0, 1, 0, "abcdefghijklmnopqrstuvwxyz12"},
                      TVersionCase{32, 0, 2, 0, "abcdefghijklmnopqrstuvwxyz12"},
                      TVersionCase{'3', '4', 1, 0, "abcdefghijklmnopqrstuvwxyz1234"}));

TEST(ID3v1, ReadsLatin1FieldsAsUtf8WithoutTrailingBlanksOrWhatFollowsAZero) {
  TTempFolder folder;
  // Latin-1 0xE9 must come back as UTF-8 é, with the trailing blanks and tab trimmed. A zero byte
  // ends the artist even though bytes follow it. Leading blanks in the album stay, and genre 255
  // has no name.
  const std::string block =
      Id3v1Block("Caf\xE9 del Mar  \t", std::string("Art\0junk", 8), "  Album", "99", "", 255);
  TID3v1 tag;
  ASSERT_TRUE(tag.ReadTag(Write(folder.File("a.mp3"), kAudio + block)));
  EXPECT_EQ(tag.Title(), "Café del Mar");
  EXPECT_EQ(tag.Artist(), "Art");
  EXPECT_EQ(tag.Album(), "  Album");
  EXPECT_EQ(tag.Year(), "99");
  EXPECT_EQ(tag.Comment(), "");
  EXPECT_EQ(tag.GenreName(), "");
}

TEST(ID3v1, NoTagIsSuccessWithoutTagAndAnUnreadableFileIsFailureWithClearedMembers) {
  TTempFolder folder;
  TID3v1 tag;
  ASSERT_TRUE(
      tag.ReadTag(Write(folder.File("tag.mp3"), kAudio + Id3v1Block("X", "", "", "", "", 1))));
  ASSERT_TRUE(tag.TagFound());

  // This block is built with "tag" as the seventh argument and must not count as a tag: ReadTag
  // still returns true, but the title read from tag.mp3 is gone.
  EXPECT_TRUE(tag.ReadTag(
      Write(folder.File("lower.mp3"), kAudio + Id3v1Block("X", "", "", "", "", 1, "tag"))));
  EXPECT_FALSE(tag.TagFound());
  EXPECT_EQ(tag.Title(), "");

  // Reading tag.mp3 again refills the members, so the checks below show that a failed open resets
  // them to an empty title, genre 255 and version 1.
  ASSERT_TRUE(tag.ReadTag(folder.File("tag.mp3")));
  EXPECT_FALSE(tag.ReadTag(folder.File("missing.mp3")));
  EXPECT_FALSE(tag.TagFound());
  EXPECT_EQ(tag.Title(), "");
  EXPECT_EQ(tag.GenreIndex(), 255);
  EXPECT_EQ(tag.TagVersion(), 1);
}

TEST(ID3v1, FilesShorterThanATagFailEveryOperationAndStayUnchanged) {
  TTempFolder folder;
  // 127 bytes is one byte short of a tag block.
  const std::string path = Write(folder.File("short.mp3"), std::string(127, 'T'));
  TID3v1 tag;
  tag.SetTitle("New");
  EXPECT_FALSE(tag.ReadTag(path));
  EXPECT_FALSE(tag.RemoveTag(path));
  // SaveTag fails too, even with a title set, and the last check shows that no byte was added or
  // cut.
  EXPECT_FALSE(tag.SaveTag(path));
  EXPECT_EQ(Read(path), std::string(127, 'T'));
}

TEST(ID3v1, GenreNameCoversTheTableOnly) {
  TID3v1 tag;
  EXPECT_EQ(tag.GenreName(), "");  // a new tag has genre 255
  // 0 and 147 are the first and last entries; 148, just past the table, and 255 give an empty name
  // while GenreIndex still reports them.
  const std::pair<int, const char*> cases[] = {
      {0, "Blues"},      {81, "Folk-Rock"}, {92, "Progessive Rock"},
      {147, "Synthpop"}, {148, ""},         {255, ""}};
  for (const auto& [index, name] : cases) {
    tag.SetGenreIndex(static_cast<std::uint8_t>(index));
    EXPECT_EQ(tag.GenreIndex(), index);
    EXPECT_EQ(tag.GenreName(), name) << index;
  }
}

TEST(ID3v1, SettersTrimTrailingBlanksThenCutToTheFieldWidthInCharacters) {
  TID3v1 tag;
  // 40 characters are cut to the 30-character title width.
  tag.SetTitle("0123456789012345678901234567890123456789");
  EXPECT_EQ(tag.Title(), "012345678901234567890123456789");
  // Trailing blanks, tabs and line ends are dropped, leaving "a  b" with its inner blanks.
  tag.SetTitle("a  b" + std::string(40, ' ') + "\t\r\n");
  EXPECT_EQ(tag.Title(), "a  b");
  tag.SetArtist(std::string(26, 'x') + "    y");  // inner blanks inside the width stay
  // 26 x's, four blanks and y make 31 characters. Trimming finds y at the end and removes nothing,
  // then the cut at 30 drops y alone, so the blanks survive: trimming comes before cutting.
  EXPECT_EQ(tag.Artist(), std::string(26, 'x') + "    ");
  // The year field is four characters wide.
  tag.SetYear("2003-05-01");
  EXPECT_EQ(tag.Year(), "2003");
  std::string accents;
  for (int k = 0; k < 35; ++k) accents += "é";
  tag.SetAlbum(accents);  // 30 characters, though 60 bytes of UTF-8
  EXPECT_EQ(tag.Album(), accents.substr(0, 60));
  tag.SetComment("5 € only");  // ISO-8859-1 has no euro sign
  // The getter already shows '?' right after the setter, before anything is saved.
  EXPECT_EQ(tag.Comment(), "5 ? only");
}

TEST(ID3v1, SaveTagAppendsABlockThatHoldsTheFieldsAtTheirOffsets) {
  TTempFolder folder;
  const std::string path = Write(folder.File("a.mp3"), kAudio);
  TID3v1 tag;
  // í exists in ISO-8859-1, so the saved block holds the single byte 0xED, as the expected
  // "T\xEDtulo" shows.
  tag.SetTitle("Título");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetYear("2003");
  tag.SetComment("012345678901234567890123456789");
  tag.SetGenreIndex(17);
  ASSERT_TRUE(tag.SaveTag(path));
  const std::string written = Read(path);
  // Exactly 128 bytes are appended, and the audio before them is unchanged.
  ASSERT_EQ(written.size(), kAudio.size() + 128);
  EXPECT_EQ(written.substr(0, kAudio.size()), kAudio);
  EXPECT_EQ(written.substr(kAudio.size()), Id3v1Block("T\xEDtulo", "Artist", "Album", "2003",
                                                      "012345678901234567890123456789", 17));
}

TEST(ID3v1, SaveTagWithATrackWritesVersion11AndCutsTheComment) {
  TTempFolder folder;
  const std::string path = Write(folder.File("a.mp3"), kAudio);
  TID3v1 tag;
  tag.SetComment("012345678901234567890123456789");
  // A nonzero track makes the save write a zero at 125 and the track at 126, so only 28 comment
  // characters come back.
  tag.SetTrack(7);
  ASSERT_TRUE(tag.SaveTag(path));
  const std::string block = Read(path).substr(kAudio.size());
  EXPECT_EQ(block[125], '\0');
  EXPECT_EQ(block[126], '\x07');
  TID3v1 back;
  ASSERT_TRUE(back.ReadTag(path));
  EXPECT_EQ(back.TagVersion(), 2);
  EXPECT_EQ(back.Track(), 7);
  EXPECT_EQ(back.Comment(), "0123456789012345678901234567");
}

TEST(ID3v1, SaveTagReplacesAnExistingTagKeepingTheLength) {
  TTempFolder folder;
  const std::string path =
      Write(folder.File("a.mp3"), kAudio + Id3v1Block("Old title", "Old", "", "", "", 3));
  TID3v1 tag;
  tag.SetTitle("New");
  ASSERT_TRUE(tag.SaveTag(path));
  EXPECT_EQ(Read(path).size(), kAudio.size() + 128);
  TID3v1 back;
  ASSERT_TRUE(back.ReadTag(path));
  EXPECT_EQ(back.Title(), "New");
  // Fields this object never set are written as its defaults, an empty text and genre 255, and are
  // not kept from the old tag.
  EXPECT_EQ(back.Artist(), "");
  EXPECT_EQ(back.GenreIndex(), 255);
}

TEST(ID3v1, SaveTagOnAReadOnlyFileSucceedsAndLeavesItWritable) {
  TTempFolder folder;
  const std::string path = Write(folder.File("a.mp3"), kAudio);
  // 0444 leaves no one with write permission, yet the save must still succeed.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TID3v1 tag;
  tag.SetTitle("Title");
  ASSERT_TRUE(tag.SaveTag(path));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
  // The mode ends as 0644: owner write is added beside the original read bits.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(Read(path).size(), kAudio.size() + 128);
}

TEST(ID3v1, RemoveTagCutsOnlyATag) {
  TTempFolder folder;
  const std::string tagged =
      Write(folder.File("tagged.mp3"), kAudio + Id3v1Block("T", "", "", "", "", 0));
  const std::string plain = Write(folder.File("plain.mp3"), kAudio);
  TID3v1 tag;
  // A tagged file loses exactly its last 128 bytes; an untagged one succeeds with nothing cut, and
  // only a missing file fails.
  EXPECT_TRUE(tag.RemoveTag(tagged));
  EXPECT_EQ(Read(tagged), kAudio);
  EXPECT_TRUE(tag.RemoveTag(plain));
  EXPECT_EQ(Read(plain), kAudio);
  EXPECT_FALSE(tag.RemoveTag(folder.File("missing.mp3")));
}

// Lets a test make every write past the given file size fail, as a full disk would.
class TFileSizeLimit {
 public:
  // Saves the current limit, ignores SIGXFSZ and lowers only the soft limit. With the signal
  // ignored, a write past the limit returns an error instead of ending the test process.
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Puts back the saved limit and signal action, so later tests write without a cap.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  // Whatever std::signal returned for SIGXFSZ, restored on destruction.
  void (*old_handler_)(int) = nullptr;
};

TEST(ID3v1, AFailedSaveLeavesTheFileAsItWas) {
  TTempFolder folder;
  const std::string old_tag = Id3v1Block("Old", "", "", "", "", 3);
  const std::string tagged = Write(folder.File("tagged.mp3"), kAudio + old_tag);
  const std::string plain = Write(folder.File("plain.mp3"), kAudio);
  TID3v1 tag;
  tag.SetTitle("New");
  {
    // A limit equal to the current size of tagged.mp3 allows an in-place rewrite of its last 128
    // bytes but no growth.
    const TFileSizeLimit limit(kAudio.size() + 128);
    EXPECT_TRUE(tag.SaveTag(tagged));  // in place: the file does not grow
  }
  {
    // Only 64 of the 128 appended bytes would fit, so the save fails, and plain.mp3 must stay
    // exactly kAudio, with no partial block at its end.
    const TFileSizeLimit limit(kAudio.size() + 64);
    EXPECT_FALSE(tag.SaveTag(plain));
  }
  EXPECT_EQ(Read(plain), kAudio);
  TID3v1 back;
  // Read back after the limits are gone, to confirm that the in-place save really wrote the new
  // title.
  ASSERT_TRUE(back.ReadTag(tagged));
  EXPECT_EQ(back.Title(), "New");
}
}  // namespace
