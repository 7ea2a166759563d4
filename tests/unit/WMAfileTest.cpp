// The WMA (ASF) header reader on headers built here: the validity test, the play time,
// the six texts from the content description and the extended descriptors, and headers
// whose counts and sizes lie.
#include <gtest/gtest.h>

#include "ReaderFixtures.h"
#include "readers/WMAfile.h"
#include "test_support.h"

namespace {
using namespace fixture;

// GoodStream and GoodFile sit inside every validity limit checked by WMAValidity below: 2
// channels, 44100 Hz, a byte rate of 16000 and a maximum bitrate of 128000, so any case changes
// one value at a time from a header that is valid.
const std::string GoodStream = AsfStreamPropertiesObject(2, 44100, 16000);
const std::string GoodFile = AsfFilePropertiesObject(128000);

// Descriptor values use the same text encoding as the content description's fields, so both kinds
// of object carry texts alike.
std::string TextValue(std::u16string_view text) { return Utf16z(text); }

struct TTexts {
  std::string title, artist, album, year, genre, comment;
  bool operator==(const TTexts&) const = default;
};

// Google Test prints a failing TTexts through this, with the six texts in TextsOf's order split by
// bars.
void PrintTo(const TTexts& t, std::ostream* os) {
  *os << "{" << t.title << "|" << t.artist << "|" << t.album << "|" << t.year << "|" << t.genre
      << "|" << t.comment << "}";
}

// Fixes the order title, artist, album, year, genre, comment that every expected TTexts in this
// file follows.
TTexts TextsOf(const TWMAfile& wma) {
  return {wma.Title(), wma.Artist(), wma.Album(), wma.Year(), wma.Genre(), wma.Comment()};
}

// Each call writes the bytes to a fresh temporary file and checks ReadInfo's result there. A false
// result means the header could not be walked, not that the file is invalid: a RIFF file is read
// (true) yet not valid.
TWMAfile Read(const std::string& bytes, bool expect_read = true) {
  TempDir dir;
  WriteFile(dir.File("x.wma"), bytes);
  TWMAfile wma;
  EXPECT_EQ(wma.ReadInfo(dir.File("x.wma")), expect_read);
  return wma;
}

// ---- validity ---------------------------------------------------------------------------

struct TValidityCase {
  const char* name;
  std::uint32_t max_bitrate;
  std::uint16_t channels;
  std::uint32_t rate, byte_rate;
  bool valid;
};

class WMAValidity : public testing::TestWithParam<TValidityCase> {};

// When the header is found not valid, the play time must also be 0.
TEST_P(WMAValidity, FollowsStreamAndBitrate) {
  const auto& c = GetParam();
  const TWMAfile wma =
      Read(AsfHeaderObject({AsfFilePropertiesObject(c.max_bitrate),
                            AsfStreamPropertiesObject(c.channels, c.rate, c.byte_rate)}));
  EXPECT_EQ(wma.IsValid(), c.valid);
  if (!wma.IsValid()) {
    EXPECT_EQ(wma.Duration(), 0);
  }
}

// Each pair of neighbouring cases brackets one limit: 1 or 2 channels, a rate from 8000 to 96000
// Hz, a maximum bitrate from 1 to 319999, and a byte rate from 1 to 39999. 0x80000000 is refused
// like 0, though as an unsigned value it is above the limit anyway.
INSTANTIATE_TEST_SUITE_P(
    Limits, WMAValidity,
    testing::Values(TValidityCase{"Stereo", 128000, 2, 44100, 16000, true},
                    TValidityCase{"Mono", 64000, 1, 22050, 8000, true},
                    TValidityCase{"SixChannels", 128000, 6, 44100, 16000, false},
                    TValidityCase{"NoChannels", 128000, 0, 44100, 16000, false},
                    TValidityCase{"Rate8000", 128000, 2, 8000, 16000, true},
                    TValidityCase{"Rate7999", 128000, 2, 7999, 16000, false},
                    TValidityCase{"Rate96000", 128000, 2, 96000, 16000, true},
                    TValidityCase{"Rate96001", 128000, 2, 96001, 16000, false},
                    TValidityCase{"Bitrate319999", 319999, 2, 44100, 16000, true},
                    TValidityCase{"Bitrate320000", 320000, 2, 44100, 16000, false},
                    TValidityCase{"NoBitrate", 0, 2, 44100, 16000, false},
                    TValidityCase{"NegativeBitrate", 0x80000000, 2, 44100, 16000, false},
                    TValidityCase{"ByteRate39999", 128000, 2, 44100, 39999, true},
                    TValidityCase{"ByteRate40000", 128000, 2, 44100, 40000, false},
                    TValidityCase{"NoByteRate", 128000, 2, 44100, 0, false}),
    [](const auto& info) { return info.param.name; });

// Two stream properties objects: only the later one decides, so a bad one followed by a good one
// is valid and the reverse is not.
TEST(WMAfile, LastStreamPropertiesWin) {
  EXPECT_FALSE(
      Read(AsfHeaderObject({GoodFile, GoodStream, AsfStreamPropertiesObject(6, 44100, 16000)}))
          .IsValid());
  EXPECT_TRUE(
      Read(AsfHeaderObject({GoodFile, AsfStreamPropertiesObject(6, 44100, 16000), GoodStream}))
          .IsValid());
}

TEST(WMAfile, NeedsBothPropertyObjects) {
  EXPECT_FALSE(Read(AsfHeaderObject({GoodStream})).IsValid());
  EXPECT_FALSE(Read(AsfHeaderObject({GoodFile})).IsValid());
}

// ---- play time --------------------------------------------------------------------------

TEST(WMAfile, PlayTimeFromLengthAndBitrateWhenNoneIsStated) {
  std::string bytes = AsfHeaderObject({GoodFile, GoodStream});
  bytes.resize(2000000, '\0');
  EXPECT_DOUBLE_EQ(Read(bytes).Duration(), 125.0);
}

// 131300000 in 100-nanosecond units is 13.13 s; less the preroll of 3100 ms (3.1 s) that leaves
// the expected 10.03 s.
TEST(WMAfile, PlayTimeAsStatedLessPreroll) {
  std::string bytes =
      AsfHeaderObject({AsfFilePropertiesObject(128000, 131300000, 3100), GoodStream});
  bytes.resize(2000000, '\0');
  EXPECT_NEAR(Read(bytes).Duration(), 10.03, 1e-9);
}

// With the flag argument set to 1, the stated 13.13 s is ignored and the length-based 125 s of the
// first play time case is expected again.
TEST(WMAfile, BroadcastFileStatesNoPlayTime) {
  std::string bytes =
      AsfHeaderObject({AsfFilePropertiesObject(128000, 131300000, 3100, 1), GoodStream});
  bytes.resize(2000000, '\0');
  EXPECT_DOUBLE_EQ(Read(bytes).Duration(), 125.0);
}

// ---- texts ------------------------------------------------------------------------------

struct TTextCase {
  const char* name;
  std::vector<std::string> objects;  // besides the two property objects
  TTexts texts;
};

class WMATexts : public testing::TestWithParam<TTextCase> {};

TEST_P(WMATexts, AreTaken) {
  // The case's objects go between the file and stream properties, so the reader must walk past
  // each text object to reach the stream properties and be valid.
  std::vector<std::string> objects = {GoodFile};
  for (const auto& object : GetParam().objects) objects.push_back(object);
  objects.push_back(GoodStream);
  const TWMAfile wma = Read(AsfHeaderObject(objects));
  ASSERT_TRUE(wma.IsValid());
  EXPECT_EQ(TextsOf(wma), GetParam().texts);
}

const std::string Cyrillic = "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F";  // Песня
const std::string Emoji = "\xF0\x9F\x8E\xB5";                             // U+1F3B5
const std::u16string Cyrillic16 = u"\u041F\u0435\u0441\u043D\u044F";
const std::u16string Emoji16 = u"\U0001F3B5";

// The content description's five fields map to title, artist and comment: the third field ("(c)
// 2003") and the fifth ("PG") are not taken. Descriptor names match without regard to case or
// surrounding blanks, unknown names such as WM/Composer are dropped, and a numeric descriptor
// (type 3) is passed over without spoiling the next descriptor or replacing a text of the same
// name. Whichever object comes later wins.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, WMATexts,
    testing::Values(
        TTextCase{"None", {}, {}},
        TTextCase{
            "ContentDescription",
            {AsfContentDescriptionObject({Utf16z(u"Song"), Utf16z(u"Singer"), Utf16z(u"(c) 2003"),
                                          Utf16z(u"Nice"), Utf16z(u"PG")})},
            {"Song", "Singer", "", "", "", "Nice"}},
        TTextCase{"ContentDescriptionWithEmptyTexts",
                  {AsfContentDescriptionObject({"", Utf16z(u"Singer"), "", "", ""})},
                  {"", "Singer", "", "", "", ""}},
        TTextCase{"ExtendedNames",
                  {AsfExtendedContentObject({{u"WM/AlbumTitle", 0, TextValue(u"Album")},
                                             {u"WM/Year", 0, TextValue(u"2003")},
                                             {u"WM/Genre", 0, TextValue(u"Rock")},
                                             {u"WM/Title", 0, TextValue(u"T")},
                                             {u"WM/Author", 0, TextValue(u"A")},
                                             {u"WM/Description", 0, TextValue(u"C")},
                                             {u"WM/Composer", 0, TextValue(u"X")}})},
                  {"T", "A", "Album", "2003", "Rock", "C"}},
        // Writers such as the ffmpeg muxer keep these as descriptors of their own.
        TTextCase{"ContentDescriptionNamesAsDescriptors",
                  {AsfExtendedContentObject({{u"Title", 0, TextValue(u"T")},
                                             {u"Author", 0, TextValue(u"A")},
                                             {u"Description", 0, TextValue(u"C")}})},
                  {"T", "A", "", "", "", "C"}},
        TTextCase{"NameLowerCaseWithBlank",
                  {AsfExtendedContentObject({{u" wm/title ", 0, TextValue(u"Song")}})},
                  {"Song", "", "", "", "", ""}},
        TTextCase{"NumericDescriptorBeforeGenre",
                  {AsfExtendedContentObject({{u"WM/TrackNumber", 3, Le32(7)},
                                             {u"WM/Genre", 0, TextValue(u"Jazz")}})},
                  {"", "", "", "", "Jazz", ""}},
        TTextCase{"NumericDescriptorWithTagNameKeepsText",
                  {AsfExtendedContentObject({{u"WM/Year", 0, TextValue(u"1999")},
                                             {u"WM/Year", 3, Le32(2003)}})},
                  {"", "", "", "1999", "", ""}},
        TTextCase{"LaterExtendedTitleWins",
                  {AsfContentDescriptionObject({Utf16z(u"First"), "", "", "", ""}),
                   AsfExtendedContentObject({{u"WM/TITLE", 0, TextValue(u"Second")}})},
                  {"Second", "", "", "", "", ""}},
        TTextCase{"LaterContentDescriptionWins",
                  {AsfExtendedContentObject({{u"WM/TITLE", 0, TextValue(u"First")}}),
                   AsfContentDescriptionObject({Utf16z(u"Second"), "", "", "", ""})},
                  {"Second", "", "", "", "", ""}},
        TTextCase{"Trimmed",
                  {AsfExtendedContentObject({{u"WM/Genre", 0, TextValue(u" \t Pop \r\n")}})},
                  {"", "", "", "", "Pop", ""}},
        TTextCase{"NonLatinLossless",
                  {AsfContentDescriptionObject({Utf16z(Cyrillic16), Utf16z(Emoji16), "", "", ""}),
                   AsfExtendedContentObject({{u"WM/AlbumTitle", 0, TextValue(u"\u65E5\u672C")}})},
                  {Cyrillic, Emoji, "\xE6\x97\xA5\xE6\x9C\xAC", "", "", ""}},
        // An odd length: the last byte is read past, not taken.
        TTextCase{"OddLength",
                  {AsfContentDescriptionObject({Utf16(u"AB") + "C", Utf16z(u"Next"), "", "", ""})},
                  {"AB", "Next", "", "", "", ""}}),
    [](const auto& info) { return info.param.name; });

// The limit counts characters, not UTF-16 units or bytes: 300 emoji are 600 UTF-16 units, yet 250
// whole emoji (1000 UTF-8 bytes) are kept, just as 250 of "x".
TEST(WMAfile, TextsKeepTheirFirst250Characters) {
  for (const std::u16string& unit : {std::u16string(u"x"), Emoji16, Cyrillic16.substr(0, 1)}) {
    std::u16string text;
    for (int k = 0; k < 300; ++k) text += unit;
    const TWMAfile wma = Read(AsfHeaderObject(
        {GoodFile, AsfContentDescriptionObject({Utf16z(text), Utf16z(u"After"), "", "", ""}),
         GoodStream}));
    ASSERT_TRUE(wma.IsValid());
    std::string expected;
    // The UTF-8 form of one unit; "\xD0\x9F" is the first two bytes of Cyrillic, matching
    // Cyrillic16's first character.
    const std::string one = unit == u"x" ? "x" : unit == Emoji16 ? Emoji : "\xD0\x9F";
    for (int k = 0; k < 250; ++k) expected += one;
    EXPECT_EQ(wma.Title(), expected);
    EXPECT_EQ(wma.Artist(), "After");  // the rest of the long text was read past
  }
}

// The title is present but the six-channel stream makes the file invalid, and then every text must
// read as empty.
TEST(WMAfile, NotValidHasNoTexts) {
  const TWMAfile wma = Read(AsfHeaderObject(
      {AsfFilePropertiesObject(128000), AsfContentDescriptionObject({Utf16z(u"T"), "", "", "", ""}),
       AsfStreamPropertiesObject(6, 44100, 16000)}));
  EXPECT_FALSE(wma.IsValid());
  EXPECT_EQ(TextsOf(wma), TTexts{});
}

// ---- damaged and foreign files ----------------------------------------------------------

struct TDamageCase {
  const char* name;
  std::string bytes;
  bool read;
};

class WMADamage : public testing::TestWithParam<TDamageCase> {};

// Every damaged header ends not valid with no play time, whether ReadInfo reports the read as
// failed or not.
TEST_P(WMADamage, IsNotValid) {
  const TWMAfile wma = Read(GetParam().bytes, GetParam().read);
  EXPECT_FALSE(wma.IsValid());
  EXPECT_EQ(wma.Duration(), 0);
}

const std::string Good = AsfHeaderObject({GoodFile, GoodStream});

// Cuts and lying counts or text lengths that run past the file's end fail the read. An object size
// that does not move past the object's own 24-byte start stops the walk early, so the read
// succeeds but the stream properties behind it are never reached.
INSTANTIATE_TEST_SUITE_P(
    Files, WMADamage,
    testing::Values(
        TDamageCase{"NotAsf", "RIFF" + std::string(100, '\0'), true},
        TDamageCase{"FifteenBytes", AsfHeader.substr(0, 15), false},
        TDamageCase{"HeaderWithoutCount", AsfHeader + Le64(30), false},
        TDamageCase{"CountPastTheObjects", AsfHeaderObject({GoodFile, GoodStream}, 0xFFFFFFFF),
                    false},
        TDamageCase{"CutInsideStreamProperties", Good.substr(0, Good.size() - 10), false},
        // A size that does not move past the object's own header ends the walk, whatever the
        // count says.
        TDamageCase{"ZeroSizeObject",
                    AsfHeaderObject({GoodFile, AsfPadding + Le64(0), GoodStream}, 0xFFFFFFFF),
                    true},
        TDamageCase{"SizeInsideOwnHeader",
                    AsfHeaderObject({GoodFile, AsfPadding + Le64(23), GoodStream}, 0xFFFFFFFF),
                    true},
        // Only the low 32 bits of a size count: 2^32 is a size of 0.
        TDamageCase{"SizeOnlyInHighBits",
                    AsfHeaderObject({GoodFile, AsfPadding + Le64(0x100000000ull), GoodStream}),
                    true},
        TDamageCase{"TextPastTheEnd",
                    AsfHeaderObject({GoodFile, GoodStream,
                                     AsfContentDescription + Le64(34) + Le16(500) + Le16(0) +
                                         Le16(0) + Le16(0) + Le16(0) + Utf16(u"short")}),
                    false},
        TDamageCase{
            "DescriptorCountPastTheEnd",
            AsfHeaderObject({GoodFile, GoodStream, AsfExtendedContent + Le64(26) + Le16(60000)}),
            false}),
    [](const auto& info) { return info.param.name; });

// A padding size of 24 is exactly its own start, so the next object is read; 23 in
// SizeInsideOwnHeader is one too few.
TEST(WMAfile, HighSizeBitsIgnoredReadsOn) {
  // The padding object's size 2^32 + 24 counts as 24, so the stream after it is found.
  const TWMAfile wma =
      Read(AsfHeaderObject({GoodFile, AsfPadding + Le64(0x100000018ull), GoodStream}));
  EXPECT_TRUE(wma.IsValid());
}

TEST(WMAfile, MissingFileIsNotRead) {
  TWMAfile wma;
  EXPECT_FALSE(wma.ReadInfo("/nonexistent/sonivert/x.wma"));
  EXPECT_FALSE(wma.IsValid());
}

// One TWMAfile read three times: the second read, of a header without texts, must clear the
// earlier title. The third, of a non-ASF file, succeeds as a read but leaves the object not valid
// with a play time of 0.
TEST(WMAfile, EachReadStartsAfresh) {
  TWMAfile wma = Read(AsfHeaderObject(
      {GoodFile, AsfContentDescriptionObject({Utf16z(u"T"), "", "", "", ""}), GoodStream}));
  ASSERT_EQ(wma.Title(), "T");
  TempDir dir;
  WriteFile(dir.File("plain.wma"), AsfHeaderObject({GoodFile, GoodStream}));
  ASSERT_TRUE(wma.ReadInfo(dir.File("plain.wma")));
  EXPECT_EQ(TextsOf(wma), TTexts{});
  WriteFile(dir.File("foreign.wma"), "not an asf file at all");
  ASSERT_TRUE(wma.ReadInfo(dir.File("foreign.wma")));
  EXPECT_FALSE(wma.IsValid());
  EXPECT_EQ(wma.Duration(), 0);
}
}  // namespace
