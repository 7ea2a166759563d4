/*
 * Checks the ID3v2 reader against tags built byte by byte. It covers the header's marker, version,
 * flags and size, the frame walk for versions 2, 3 and 4, and how each text encoding becomes
 * UTF-8. Helpers prepend a frame's encoding byte. ReadBytes writes bytes to a temporary file,
 * checks ReadTag's result and returns the tag for its getters. The parameterised suite places one
 * frame between two unrelated ones and reads a single member through a lambda. The last test reads
 * every prefix of a good tag and every one-byte change to it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Mp3Fixtures.h"
#include "readers/ID3v2.h"

using namespace mp3fixture;

namespace {
// Audio placed after tags; on its own it is a file with no tag.
const std::string kAudio = Frames(4);

// Encoding byte 0, ISO-8859-1, then the text as given.
std::string Latin1(std::string_view text) { return '\0' + std::string(text); }
// Encoding byte 1 and the FF FE byte-order mark, then each UTF-16 unit low byte first.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\x01\xFF\xFE";
  for (char16_t unit : text)
    out += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return out;
}
// Like Utf16Le but with the FE FF mark and high byte first, so the mark alone decides the byte
// order.
std::string Utf16Be(std::u16string_view text) {
  std::string out = "\x01\xFE\xFF";
  for (char16_t unit : text)
    out += std::string{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  return out;
}

// The folder and file are gone once this returns, so the tag is returned by value; expect_read is
// compared with what ReadTag returned.
TID3v2 ReadBytes(const std::string& bytes, bool expect_read = true) {
  TTempFolder folder;
  TID3v2 tag;
  EXPECT_EQ(tag.ReadTag(Write(folder.File("a.mp3"), bytes)), expect_read);
  return tag;
}

TEST(ID3v2, HeaderDecidesFoundVersionAndSize) {
  // Four bytes cannot hold the 10-byte header, so ReadTag itself reports failure.
  TID3v2 tag = ReadBytes("ID3\x03", false);  // shorter than a header
  EXPECT_FALSE(tag.TagFound());

  // Audio without the ID3 marker reads successfully, with no tag and size 0.
  tag = ReadBytes(kAudio);
  EXPECT_FALSE(tag.TagFound());
  EXPECT_EQ(tag.TagSize(), 0);

  // The size bytes 00 00 02 01 are seven-bit groups: 2 × 128 + 1 = 257, plus the 10-byte header
  // gives 267.
  tag = ReadBytes(std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + std::string(400, '\0'));
  EXPECT_TRUE(tag.TagFound());
  EXPECT_EQ(tag.TagVersion(), 3);
  EXPECT_EQ(tag.TagSize(), 267);

  // Flag 0x10 marks a footer in version 2.4, so 10 more bytes are counted: 257 + 10 + 10 = 277.
  tag = ReadBytes(std::string("ID3\x04\x00\x10\x00\x00\x02\x01", 10) + std::string(400, '\0'));
  EXPECT_EQ(tag.TagSize(), 277);  // with a footer

  // A size past the end of the file: found, but no size and no texts.
  tag = ReadBytes(Id3v2Tag(3, Id3v2Frame(3, "TIT2", Latin1("Title"))).substr(0, 20));
  EXPECT_TRUE(tag.TagFound());
  EXPECT_EQ(tag.TagSize(), 0);
  EXPECT_EQ(tag.Title(), "");

  // An unknown major version is found and sized but not walked.
  tag = ReadBytes(Id3v2Tag(5, Id3v2Frame(3, "TIT2", Latin1("Title"))) + kAudio);
  EXPECT_TRUE(tag.TagFound());
  EXPECT_EQ(tag.TagVersion(), 5);
  // 10 header bytes, 10 frame-header bytes and 6 data bytes: the encoding byte and "Title".
  EXPECT_EQ(tag.TagSize(), 10 + 10 + 6);
  EXPECT_EQ(tag.Title(), "");
}

// One row of the frame suite. name labels the generated test, version picks the frame-header
// layout, id and data form the frame, and member turns the read tag into the string compared with
// expected.
struct TFrameCase {
  const char* name;
  int version;
  std::string id;
  std::string data;
  std::function<std::string(const TID3v2&)> member;
  std::string expected;
};

// Lets gtest print a row by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const TFrameCase& c) { return out << c.name; }

class ID3v2Frames : public ::testing::TestWithParam<TFrameCase> {};

TEST_P(ID3v2Frames, FrameFillsItsMember) {
  const auto& c = GetParam();
  // A frame of another kind before and after shows the walk steps over frames.
  const std::string body = Id3v2Frame(c.version, c.version == 2 ? "TXX" : "TXXX", Latin1("x\0y")) +
                           Id3v2Frame(c.version, c.id, c.data) +
                           Id3v2Frame(c.version, c.version == 2 ? "TBP" : "TBPM", Latin1("120"));
  const TID3v2 tag = ReadBytes(Id3v2Tag(c.version, body, 64) + kAudio);
  EXPECT_EQ(c.member(tag), c.expected);
}

const auto Title = [](const TID3v2& t) { return t.Title(); };
const auto Artist = [](const TID3v2& t) { return t.Artist(); };
const auto Album = [](const TID3v2& t) { return t.Album(); };
const auto Year = [](const TID3v2& t) { return t.Year(); };
const auto Genre = [](const TID3v2& t) { return t.Genre(); };
const auto Comment = [](const TID3v2& t) { return t.Comment(); };
const auto Link = [](const TID3v2& t) { return t.Link(); };
// Joins the number with the raw text so one string checks both: "5/12" gives 5|5/12, and "70000"
// gives 4464 because only the low 16 bits remain (70000 − 65536).
const auto Track = [](const TID3v2& t) { return std::to_string(t.Track()) + "|" + t.TrackText(); };
// Joins four members with '|', so each row also shows that the other three stayed empty.
const auto Others = [](const TID3v2& t) {
  return t.Composer() + "|" + t.Encoder() + "|" + t.Copyright() + "|" + t.Language();
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ID3v2Frames,
    ::testing::Values(
        TFrameCase{"Title23", 3, "TIT2", Latin1("  Title  "), Title, "Title"},
        TFrameCase{"Title24", 4, "TIT2", Latin1("Title"), Title, "Title"},
        TFrameCase{"Title22", 2, "TT2", Latin1("Title"), Title, "Title"},
        TFrameCase{"Latin1ToUtf8", 3, "TPE1", Latin1("Caf\xE9"), Artist, "Café"},
        TFrameCase{"Latin1EndsAtZero", 4, "TPE1", Latin1(std::string("One\0Two", 7)), Artist,
                   "One"},
        TFrameCase{"Album22", 2, "TAL", Latin1("Album"), Album, "Album"},
        TFrameCase{"GroupTitleStandsIn", 3, "TIT1", Latin1("Group"), Title, "Group"},
        TFrameCase{"OriginalArtistStandsIn", 3, "TOPE", Latin1("Orig"), Artist, "Orig"},
        TFrameCase{"OriginalAlbumStandsIn22", 2, "TOT", Latin1("Orig"), Album, "Orig"},
        TFrameCase{"Year", 3, "TYER", Latin1("2003"), Year, "2003"},
        TFrameCase{"RecordingDateGivesYear", 4, "TDRC", Latin1("2003-05-01"), Year, "2003"},
        TFrameCase{"OriginalDateGivesYear22", 2, "TOR", Latin1("1999"), Year, "1999"},
        TFrameCase{"TrackOfTotal", 3, "TRCK", Latin1("5/12"), Track, "5|5/12"},
        TFrameCase{"TrackNotANumber", 3, "TRCK", Latin1("A5"), Track, "0|A5"},
        TFrameCase{"TrackKeeps16Bits", 3, "TRCK", Latin1("70000"), Track, "4464|70000"},
        TFrameCase{"GenreAfterNumber", 3, "TCON", Latin1("(17)Rock"), Genre, "Rock"},
        TFrameCase{"GenreNumberOnly", 3, "TCON", Latin1("(17)"), Genre, ""},
        TFrameCase{"GenrePlain", 3, "TCON", Latin1("Rock"), Genre, "Rock"},
        TFrameCase{"ComposerEtc", 3, "TCOM", Latin1("Bach"), Others, "Bach|||"},
        TFrameCase{"Encoder22", 2, "TEN", Latin1("LAME"), Others, "|LAME||"},
        TFrameCase{"Copyright", 4, "TCOP", Latin1("(c) me"), Others, "||(c) me|"},
        TFrameCase{"Language", 3, "TLAN", Latin1("eng"), Others, "|||eng"},
        TFrameCase{"CommentLatin1", 3, "COMM", Latin1(std::string("engdesc\0Nice one", 16)),
                   Comment, "Nice one"},
        TFrameCase{"CommentNoDescription", 4, "COMM", Latin1(std::string("eng\0Nice", 8)), Comment,
                   "Nice"},
        TFrameCase{"CommentUtf16", 3, "COMM",
                   "\x01"
                   "eng" +
                       Utf16Le(u"d").substr(1) + std::string(2, '\0') +
                       Utf16Le(u"Très bien").substr(1),
                   Comment, "Très bien"},
        TFrameCase{"CommentUtf16EmptyDescription", 3, "COMM",
                   "\x01"
                   "eng" +
                       std::string("\xFF\xFE\0\0", 4) + Utf16Le(u"Nice").substr(1),
                   Comment, "Nice"},
        TFrameCase{"Comment22", 2, "COM", Latin1(std::string("eng\0Nice", 8)), Comment, "Nice"},
        TFrameCase{"Link", 3, "WXXX", Latin1(std::string("site\0http://a.example/", 22)), Link,
                   "http://a.example/"},
        TFrameCase{"LinkAfterUtf16Description", 3, "WXXX",
                   Utf16Le(u"site") + std::string(2, '\0') + "http://a.example/", Link,
                   "http://a.example/"},
        TFrameCase{"Utf16LittleEndian", 3, "TIT2", Utf16Le(u"Ÿes ÿ ǿ"), Title, "Ÿes ÿ ǿ"},
        TFrameCase{"Utf16BigEndian", 3, "TIT2", Utf16Be(u"Ÿes ÿ ǿ"), Title, "Ÿes ÿ ǿ"},
        TFrameCase{"Utf16SurrogatePair", 3, "TIT2", Utf16Le(u"A\U0001F3B5B"), Title,
                   "A\U0001F3B5B"},
        TFrameCase{"Utf16EndsAtZeroUnit", 4, "TIT2", Utf16Le(std::u16string(u"One\0Two", 7)), Title,
                   "One"},
        TFrameCase{"Utf16WithoutMarkIsLittleEndian", 2, "TT2", std::string("\x01T\0i\0", 5), Title,
                   "Ti"},
        TFrameCase{"Utf8FrameSkipped", 4, "TIT2", "\x03Title", Title, ""},
        TFrameCase{"Utf16WithoutMarkFrameSkipped", 4, "TIT2", "\x02\0T", Title, ""},
        TFrameCase{"LowerCaseIdNotMatched", 3, "tit2", Latin1("Title"), Title, ""}),
    [](const auto& info) { return info.param.name; });

// TIT1 gives way to TIT2, and the second TIT2 replaces the first. TYER keeps 1999 even though TDRC
// comes after it, so a main frame wins whatever the order.
TEST(ID3v2, MainFramesWinOverStandInsAndALaterFrameReplacesAnEarlier) {
  const std::string body =
      Id3v2Frame(3, "TIT1", Latin1("Group")) + Id3v2Frame(3, "TIT2", Latin1("First")) +
      Id3v2Frame(3, "TIT2", Latin1("Second")) + Id3v2Frame(3, "TYER", Latin1("1999")) +
      Id3v2Frame(3, "TDRC", Latin1("2003"));
  const TID3v2 tag = ReadBytes(Id3v2Tag(3, body) + kAudio);
  EXPECT_EQ(tag.Title(), "Second");
  EXPECT_EQ(tag.Year(), "1999");
}

TEST(ID3v2, ACommentKeepsWhatLiesInItsFirst500Bytes) {
  const std::string text(600, 'c');
  const TID3v2 tag = ReadBytes(Id3v2Tag(3, Id3v2Frame(3, "COMM", Latin1("eng") + '\0' + text) +
                                               Id3v2Frame(3, "TIT2", Latin1("After"))) +
                               kAudio);
  // Only the first 500 bytes of frame data are read: the encoding byte, three language bytes and
  // the empty description's zero leave 495 characters. TIT2 is still found, so the walk steps by
  // the full frame size.
  EXPECT_EQ(tag.Comment(), std::string(500 - 5, 'c'));
  EXPECT_EQ(tag.Title(), "After");
}

// Flag 0x80 marks compression in version 2.3; that frame is not decoded, yet the walk still
// reaches TPE1.
TEST(ID3v2, CompressedFramesArePassedOver) {
  const std::string body =
      Id3v2Frame(3, "TIT2", Latin1("Packed"), 0x80) + Id3v2Frame(3, "TPE1", Latin1("Plain"));
  const TID3v2 tag = ReadBytes(Id3v2Tag(3, body) + kAudio);
  EXPECT_EQ(tag.Title(), "");
  EXPECT_EQ(tag.Artist(), "Plain");
}

TEST(ID3v2, Version24FrameSizesAreSevenBitGroups) {
  // A 300-byte frame: as a plain number its size would be 556 and the walk would be lost.
  const std::string body = Id3v2Frame(4, "COMM", Latin1("eng") + '\0' + std::string(296, 'c')) +
                           Id3v2Frame(4, "TIT2", Latin1("After"));
  const TID3v2 tag = ReadBytes(Id3v2Tag(4, body) + kAudio);
  // Getting all 296 characters back and then finding TIT2 shows the size was read as seven-bit
  // groups.
  EXPECT_EQ(tag.Comment().size(), 296u);
  EXPECT_EQ(tag.Title(), "After");
}

TEST(ID3v2, Version24PlainFrameSizesFromOtherWritersStillRead) {
  // 0x000000C8 = 200 cannot be a 7-bit group size: it is taken as it stands.
  const std::string body = std::string("TIT2") + Be(200, 4) + std::string(2, '\0') +
                           Latin1(std::string(199, 't')) + Id3v2Frame(4, "TPE1", Latin1("After"));
  const TID3v2 tag = ReadBytes(Id3v2Tag(4, body) + kAudio);
  EXPECT_EQ(tag.Title(), std::string(199, 't'));
  EXPECT_EQ(tag.Artist(), "After");
}

TEST(ID3v2, AnExtendedHeaderIsSkipped) {
  // Flag 0x40 announces an extended header. In version 2.3 its size of 6 leaves out the four size
  // bytes, so 10 bytes are skipped. In version 2.4 the seven-bit size of 6 covers the whole
  // header: size, a flag-byte count of 1 and one flag byte.
  const std::string v3 = Be(6, 4) + std::string(6, '\0') + Id3v2Frame(3, "TIT2", Latin1("Three"));
  EXPECT_EQ(ReadBytes(Id3v2Tag(3, v3, 0, 0x40) + kAudio).Title(), "Three");
  const std::string v4 =
      SyncSafe(6) + std::string("\x01\x00", 2) + Id3v2Frame(4, "TIT2", Latin1("Four"));
  EXPECT_EQ(ReadBytes(Id3v2Tag(4, v4, 0, 0x40) + kAudio).Title(), "Four");
}

TEST(ID3v2, WalkEndsAtPaddingAtAFrameLargerThanTheFileAndAtTheTagEnd) {
  // Padding: nothing after it is taken for a frame.
  std::string tag = Id3v2Tag(3, Id3v2Frame(3, "TIT2", Latin1("T")) + std::string(20, '\0') +
                                    Id3v2Frame(3, "TPE1", Latin1("Hidden")));
  // The 20 zero bytes end the walk, so TPE1 is never read even though it lies inside the tag size.
  EXPECT_EQ(ReadBytes(tag + kAudio).Artist(), "");

  // A frame claiming more than the file holds ends the walk; what came before stays.
  std::string huge = Id3v2Frame(3, "TIT2", Latin1("T")) + "TPE1" + Be(0x7FFFFFF0, 4) +
                     std::string(2, '\0') + Latin1("A");
  TID3v2 read = ReadBytes(Id3v2Tag(3, huge) + kAudio);
  EXPECT_EQ(read.Title(), "T");
  EXPECT_EQ(read.Artist(), "");

  // Frames after the tag's size belong to the audio, not to the tag.
  tag = Id3v2Tag(3, Id3v2Frame(3, "TIT2", Latin1("T")));
  // A TPE1 frame placed just after the tag's size is not read as part of the tag.
  EXPECT_EQ(ReadBytes(tag + Id3v2Frame(3, "TPE1", Latin1("Outside")) + kAudio).Artist(), "");
}

TEST(ID3v2, EveryTruncationAndByteFlipOfATagIsReadSafely) {
  const std::string body = Id3v2Frame(3, "TIT2", Utf16Le(u"Title")) +
                           Id3v2Frame(3, "COMM", Latin1(std::string("eng\0c", 5))) +
                           Id3v2Frame(3, "WXXX", Utf16Le(u"d")) +
                           Id3v2Frame(3, "TRCK", Latin1("3/9"));
  const std::string good = Id3v2Tag(3, body, 10);
  TTempFolder folder;
  const std::string path = folder.File("a.mp3");
  // One tag object is reused for every read, so leftovers from an earlier read would also show up.
  TID3v2 tag;
  // ReadTag succeeds from 10 bytes on, once a header fits, and TagSize never claims more bytes
  // than the file holds.
  for (std::size_t length = 0; length <= good.size(); ++length) {
    EXPECT_EQ(tag.ReadTag(Write(path, good.substr(0, length))), length >= 10);
    EXPECT_LE(static_cast<std::size_t>(tag.TagSize()), length);
  }
  // Each byte in turn is set to zero, the largest seven-bit value and all bits set; every read
  // must still return true.
  for (std::size_t pos = 0; pos < good.size(); ++pos) {
    for (const char value : {'\x00', '\x7F', '\xFF'}) {
      std::string bad = good;
      bad[pos] = value;
      EXPECT_TRUE(tag.ReadTag(Write(path, bad)));
    }
  }
}
}  // namespace
