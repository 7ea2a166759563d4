// Source inspection over files of every kind built here: which reader fills the record,
// the ID3v1-before-ID3v2 rule, the 250-character limit, the trimming and the fallback
// title, and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "Mp3Fixtures.h"
#include "ReaderFixtures.h"
#include "readers/InspectSource.h"
#include "test_support.h"

namespace {
using namespace fixture;

// Duration in seconds, compared with info.Duration after dividing by 60; text fields a case leaves
// out are expected empty.
struct TExpected {
  double seconds = 0;
  std::string title{}, album{}, artist{}, comment{}, genre{}, year{};
};

struct TInspectCase {
  const char* name;
  std::string file_name;
  std::string bytes;  // empty: the file is not created
  TExpected expected;
};

// Makes gtest print a case by its name.
void PrintTo(const TInspectCase& c, std::ostream* os) { *os << c.name; }

class InspectSourceCase : public testing::TestWithParam<TInspectCase> {};

TEST_P(InspectSourceCase, FillsRecord) {
  const TInspectCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(c.file_name);
  if (!c.bytes.empty()) WriteFile(path, c.bytes);
  TAInfo info;
  // Every field starts non-empty and the duration at 99, so an expected empty text or zero proves
  // InspectSource overwrote it.
  info.Title = info.Album = info.Artist = info.Comment = info.Genre = info.Year = "stale";
  info.Duration = 99;
  InspectSource(path, info);
  const TExpected& e = c.expected;
  EXPECT_EQ(info.Path, path);
  // Duration is stored in minutes, so ten seconds is expected as 10 / 60.
  EXPECT_NEAR(info.Duration, e.seconds / 60, 1e-4);
  EXPECT_EQ(info.Title, e.title);
  EXPECT_EQ(info.Album, e.album);
  EXPECT_EQ(info.Artist, e.artist);
  EXPECT_EQ(info.Comment, e.comment);
  EXPECT_EQ(info.Genre, e.genre);
  EXPECT_EQ(info.Year, e.year);
}

// The RIFF size is set so that the WAV cases read ten seconds, as their expectations state.
const std::string TenSecondWav = Wav([] {
  TWavHeader h;
  h.riff_size = 1764036;
  return h;
}());

// 100 frames of 417 bytes at 128 kbit/s: 41,700 bytes of audio, 2.60625 s.
const std::string Mp3Audio = mp3fixture::Frames(100);
constexpr double Mp3Seconds = 41700 * 8 / 128000.0;

const std::string Id3v1 = mp3fixture::Id3v1Block("V1 Title", "V1 Artist", "V1 Album", "1999",
                                                 "V1 Comment", 17);  // 17 = Rock
// A blank title and genre 255, which has no name, used where ID3v1 still decides the title.
const std::string Id3v1BlankTitle =
    mp3fixture::Id3v1Block("", "V1 Artist", "V1 Album", "1999", "V1 Comment", 255);

std::string Id3v2Text(std::string_view id, std::string_view text) {
  // A version 2.3 text frame with encoding byte 0, ISO-8859-1.
  return mp3fixture::Id3v2Frame(3, id, std::string(1, '\0') + std::string(text));
}
// The COMM data is encoding 0, language eng, an empty description ended by a zero, then the
// comment text.
const std::string Id3v2 = mp3fixture::Id3v2Tag(
    3, Id3v2Text("TIT2", "V2 Title") + Id3v2Text("TPE1", "V2 Artist") +
           Id3v2Text("TALB", "V2 Album") + Id3v2Text("TYER", "2002") + Id3v2Text("TCON", "Jazz") +
           mp3fixture::Id3v2Frame(3, "COMM", std::string("\0eng\0V2 Comment", 15)));

const std::string Cyrillic = "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F";  // Песня

// 441000 samples give the ten seconds the Ogg cases expect; items become the Vorbis comment list.
std::string TaggedOgg(const std::vector<std::string>& items) {
  TOggStream s;
  s.samples = 441000;
  s.comments = VorbisCommentPacket("vendor", items);
  return OggVorbisFile(s);
}

std::string TaggedWma(const std::u16string& title) {
  // In the content-description list, Singer takes the author slot and Note the description slot;
  // the cases read them as artist and comment.
  std::string bytes = AsfHeaderObject(
      {AsfFilePropertiesObject(128000),
       AsfContentDescriptionObject({Utf16z(title), Utf16z(u"Singer"), "", Utf16z(u"Note"), ""}),
       AsfExtendedContentObject({{u"WM/AlbumTitle", 0, Utf16z(u"Record")},
                                 {u"WM/Year", 0, Utf16z(u"2003")},
                                 {u"WM/Genre", 0, Utf16z(u"Pop")}}),
       AsfStreamPropertiesObject(2, 44100, 16000)});
  bytes.resize(2000000, '\0');  // 2,000,000 bytes at 128 kbit/s: 125 s
  return bytes;
}

// Mp3BothTags takes every field from ID3v1, with genre 17 named Rock. Mp3WithoutAudioTakesNoTags
// shows that tags are ignored when no audio is found. WmaLongTitle cuts 300 characters to 250.
// OggBlankTitle trims a title of blanks and a tab to nothing and falls back to the file name,
// inner blank kept. UnknownKind gets no duration although its bytes are a WAV, so the extension
// picks the reader.
INSTANTIATE_TEST_SUITE_P(
    Files, InspectSourceCase,
    testing::Values(
        // A WAV file gives its play time and the file name as title, whatever it holds.
        TInspectCase{"Wav", "song.wav", TenSecondWav + "TITLE=x", {10, "song"}},
        TInspectCase{"WavNotValid", "song.wav", "RIFF", {0, "song"}},
        TInspectCase{
            "Mp3BothTags",
            "both.mp3",
            Id3v2 + Mp3Audio + Id3v1,
            {Mp3Seconds, "V1 Title", "V1 Album", "V1 Artist", "V1 Comment", "Rock", "1999"}},
        // A blank ID3v1 title gives the file name, not the ID3v2 title; a genre number
        // without a name gives no genre.
        TInspectCase{"Mp3BlankId3v1Title",
                     "blank.mp3",
                     Id3v2 + Mp3Audio + Id3v1BlankTitle,
                     {Mp3Seconds, "blank", "V1 Album", "V1 Artist", "V1 Comment", "", "1999"}},
        TInspectCase{
            "Mp3OnlyId3v2",
            "v2.mp3",
            Id3v2 + Mp3Audio,
            {Mp3Seconds, "V2 Title", "V2 Album", "V2 Artist", "V2 Comment", "Jazz", "2002"}},
        TInspectCase{"Mp3WithoutAudioTakesNoTags",
                     "empty.mp3",
                     Id3v2 + std::string(5000, '\0') + Id3v1,
                     {0, "empty"}},
        TInspectCase{"Wma",
                     "w.wma",
                     TaggedWma(u"Song"),
                     {125, "Song", "Record", "Singer", "Note", "Pop", "2003"}},
        TInspectCase{"WmaLongTitle",
                     "w.wma",
                     TaggedWma(std::u16string(300, u'\u0416')),
                     {125,
                      [] {
                        std::string t;
                        // Each Ж is two bytes in UTF-8, so the 250-character limit leaves 500
                        // bytes.
                        for (int k = 0; k < 250; ++k) t += "\xD0\x96";
                        return t;
                      }(),
                      "Record", "Singer", "Note", "Pop", "2003"}},
        TInspectCase{"Ogg",
                     "o.ogg",
                     TaggedOgg({"TITLE=" + Cyrillic, "ALBUM=Record", "ARTIST=Singer",
                                "COMMENT=Note", "GENRE=Pop", "DATE=2003"}),
                     {10, Cyrillic, "Record", "Singer", "Note", "Pop", "2003"}},
        TInspectCase{"OggBlankTitle",
                     "blank title.ogg",
                     TaggedOgg({"TITLE= \t ", "GENRE=Pop"}),
                     {10, "blank title", "", "", "", "Pop"}},
        TInspectCase{"OggNotValid", "bad.ogg", "OggS but nothing more", {0, "bad"}},
        // A deleted .ogg: the reader's open error never reaches the caller.
        TInspectCase{"OggMissing", "gone.ogg", "", {0, "gone"}},
        TInspectCase{"WmaMissing", "gone.wma", "", {0, "gone"}},
        // Exactly four characters are cut, whatever the extension.
        TInspectCase{"UnknownKind", "track.flac", TenSecondWav, {0, "track."}},
        TInspectCase{"ShortName", "a.mp", "x", {0, ""}},
        // Characters, not bytes, are cut.
        TInspectCase{
            "NonLatinExtension", "song.\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "x", {0, "song"}},
        TInspectCase{"FourCharacterNonLatinName",
                     "\xE5\x90\x8D\xE5\x89\x8D\xE5\x90\x8D\xE5\x89\x8D",
                     "x",
                     {0, ""}}),
    [](const testing::TestParamInfo<TInspectCase>& info) { return info.param.name; });

TEST(InspectSource, NothingCarriesOverFromAnEarlierCall) {
  TempDir dir;
  WriteFile(dir.File("tagged.ogg"),
            TaggedOgg({"TITLE=t", "ARTIST=a", "ALBUM=b", "DATE=d", "GENRE=g", "COMMENT=c"}));
  // An Ogg stream with no comments: its title falls back to the file name and every other text
  // must be empty, not carried over from tagged.ogg.
  WriteFile(dir.File("plain.ogg"), TaggedOgg({}));
  TAInfo info;
  InspectSource(dir.File("tagged.ogg"), info);
  ASSERT_EQ(info.Artist, "a");
  InspectSource(dir.File("plain.ogg"), info);
  EXPECT_EQ(info.Title, "plain");
  for (const std::string* text :
       {&info.Album, &info.Artist, &info.Comment, &info.Genre, &info.Year})
    EXPECT_EQ(*text, "");
  // A missing file resets the ten seconds from plain.ogg to 0.
  InspectSource(dir.File("missing.ogg"), info);
  EXPECT_EQ(info.Duration, 0);
}

TEST(InspectSource, PathIsTrimmedButReadAsGiven) {
  TempDir dir;
  // The file's name really ends in a blank; the fallback title keeps the name untrimmed.
  const std::string path = dir.File("song.wav ");
  WriteFile(path, TenSecondWav);
  TAInfo info;
  InspectSource(path, info);
  // Only the stored Path loses the trailing blank; the file is opened under its real name, so its
  // duration is still read.
  EXPECT_EQ(info.Path, dir.File("song.wav"));
  EXPECT_NEAR(info.Duration, 10.0 / 60, 1e-6);
  // The fallback cuts four characters from the untrimmed "song.wav ", dropping "wav " and leaving
  // "song.".
  EXPECT_EQ(info.Title, "song.");
}

TEST(InspectSource, FolderNamedLikeASourceIsUnreadable) {
  TempDir dir;
  // Each extension sends a directory to a different reader; every one must give duration 0 and the
  // name without its four-character extension.
  for (const char* name : {"folder.ogg", "folder.wma", "folder.wav", "folder.mp3"}) {
    std::filesystem::create_directory(dir.File(name));
    TAInfo info;
    InspectSource(dir.File(name), info);
    EXPECT_EQ(info.Duration, 0) << name;
    EXPECT_EQ(info.Title, "folder") << name;
  }
}
}  // namespace
