// The Ogg Vorbis reader on streams built here: recognition, the play time from the last
// page or the nominal bitrate, validity, the comments and their UTF-8 values, and comment
// headers whose counts and lengths lie.
#include <gtest/gtest.h>

#include <cmath>
#include <system_error>

#include "ReaderFixtures.h"
#include "readers/OggVorbis.h"
#include "test_support.h"

namespace {
using namespace fixture;

// Pairs ReadInfo's result with the reader, so tests can check both whether the file was recognised
// and what a failed read leaves in the reader.
struct TRead {
  bool recognised;
  TOggVorbis ogg;
};

// The bytes go to a temporary file that is removed on return, so every value checked later was
// taken during ReadInfo.
TRead Read(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir.File("x.ogg"), bytes);
  TRead result;
  result.recognised = result.ogg.ReadInfo(dir.File("x.ogg"));
  return result;
}

// The header always claims the same tag size, and body sets how many bytes actually follow it.
// This lets a case build a tag that overruns the file or one with a footer.
std::string Id3v2Tag(std::size_t body) {
  // Size bytes 0 0 1 0: a tag of 128 bytes after its 10-byte header.
  return std::string("ID3\x03\0\0\0\0\x01\0", 10) + std::string(body, '\0');
}

// ---- recognition, play time, validity ---------------------------------------------------

TEST(OggVorbis, ReadsStreamValues) {
  TOggStream s;
  s.samples = 441000;
  // OggVorbisFile builds a stereo 44.1 kHz stream by default, so 441000 samples in the last page
  // give exactly 10 s.
  const std::string bytes = OggVorbisFile(s);
  const auto [recognised, ogg] = Read(bytes);
  ASSERT_TRUE(recognised);
  EXPECT_TRUE(ogg.IsValid());
  EXPECT_EQ(ogg.Channels(), 2);
  EXPECT_EQ(ogg.SampleRate(), 44100u);
  EXPECT_DOUBLE_EQ(ogg.Duration(), 10.0);
  // The expected bitrate is file bytes over 10 s, divided by 125 to turn bytes per second into
  // kbit/s (8 bits per byte, 1000 bits per kbit), then rounded.
  EXPECT_EQ(ogg.BitRate(), static_cast<std::uint16_t>(std::lround(bytes.size() / 10.0 / 125)));
}

TEST(OggVorbis, ReadsBehindAnId3v2Tag) {
  TOggStream s;
  s.samples = 441000;
  const std::string stream = OggVorbisFile(s);
  const auto [recognised, ogg] = Read(Id3v2Tag(128) + stream);
  ASSERT_TRUE(recognised);
  EXPECT_TRUE(ogg.IsValid());
  EXPECT_DOUBLE_EQ(ogg.Duration(), 10.0);
  // The tag does not count towards the bitrate.
  EXPECT_EQ(ogg.BitRate(), static_cast<std::uint16_t>(std::lround(stream.size() / 10.0 / 125)));
}

TEST(OggVorbis, Id3v2TagFooterCountsTenMore) {
  std::string tag = Id3v2Tag(138);
  // Byte 5 is the ID3v2 flags byte, and 0x10 marks a footer. The footer adds 10 bytes after the
  // 128 claimed, which matches a body of 138.
  tag[5] = 0x10;
  EXPECT_TRUE(Read(tag + OggVorbisFile(TOggStream{})).recognised);
}

struct TRecognitionCase {
  const char* name;
  std::string bytes;
};

class OggNotRecognised : public testing::TestWithParam<TRecognitionCase> {};

// A rejected file must leave the reader empty: not valid, no play time and no title.
TEST_P(OggNotRecognised, IsNotValid) {
  const auto [recognised, ogg] = Read(GetParam().bytes);
  EXPECT_FALSE(recognised);
  EXPECT_FALSE(ogg.IsValid());
  EXPECT_EQ(ogg.Duration(), 0);
  EXPECT_EQ(ogg.Title(), "");
}

// The default stream that the cases below cut up or rearrange.
const std::string Good = OggVorbisFile(TOggStream{});

// Good's first page is 58 bytes: a 27-byte page header, one lacing byte and a 30-byte
// identification packet. The Theora case therefore replaces exactly that page. Cuts at 20 and 50
// bytes end inside the page header and inside the identification packet.
INSTANTIATE_TEST_SUITE_P(
    Files, OggNotRecognised,
    testing::Values(
        TRecognitionCase{"Empty", ""}, TRecognitionCase{"NotOgg", "RIFF" + Good.substr(4)},
        TRecognitionCase{"OggWithoutVorbis",
                         OggPage(0, {"\x01theora" + std::string(40, 't')}) + Good.substr(58)},
        TRecognitionCase{"CutInIdentification", Good.substr(0, 50)},
        TRecognitionCase{"CutInPageHeader", Good.substr(0, 20)},
        // A tag that claims more than the file holds is ignored, and "ID3" is no "OggS".
        TRecognitionCase{"Id3v2TagTooLarge", Id3v2Tag(0) + Good.substr(0, 60)}),
    [](const auto& info) { return info.param.name; });

struct TPlayTimeCase {
  const char* name;
  TOggStream stream;
  bool valid;
};

// Captureless lambdas convert to this function pointer, so each case can change one field of a
// default stream in place.
TOggStream Stream(void (*change)(TOggStream&)) {
  TOggStream s;
  change(s);
  return s;
}

class OggPlayTime : public testing::TestWithParam<TPlayTimeCase> {};

// Every case is still recognised; only validity depends on the channels, the rate and the play
// time.
TEST_P(OggPlayTime, DecidesValidity) {
  const auto [recognised, ogg] = Read(OggVorbisFile(GetParam().stream));
  ASSERT_TRUE(recognised);
  EXPECT_EQ(ogg.IsValid(), GetParam().valid);
}

// The default stream is stereo at 44.1 kHz, so 4410 samples is exactly 0.1 s. One and two channels
// pass, while zero or three channels fail.
INSTANTIATE_TEST_SUITE_P(
    Streams, OggPlayTime,
    testing::Values(
        TPlayTimeCase{"Mono", Stream([](TOggStream& s) { s.channels = 1; }), true},
        TPlayTimeCase{"ThreeChannels", Stream([](TOggStream& s) { s.channels = 3; }), false},
        TPlayTimeCase{"NoChannels", Stream([](TOggStream& s) { s.channels = 0; }), false},
        TPlayTimeCase{"NoSampleRate", Stream([](TOggStream& s) { s.rate = 0; }), false},
        // The bound is strict: exactly 0.1 s is not enough.
        TPlayTimeCase{"TenthOfASecond", Stream([](TOggStream& s) { s.samples = 4410; }), false},
        TPlayTimeCase{"JustOverATenth", Stream([](TOggStream& s) { s.samples = 4411; }), true},
        // Without a sample count the nominal bitrate gives the time.
        TPlayTimeCase{"NoSamplesButBitrate", Stream([](TOggStream& s) { s.samples = 0; }), true},
        TPlayTimeCase{"NoSamplesNoBitrate",
                      Stream([](TOggStream& s) { s.samples = 0, s.nominal_bitrate = 0; }), false},
        TPlayTimeCase{"NegativeSampleCountNoBitrate", Stream([](TOggStream& s) {
                        // An all-ones granule position and a negative nominal bitrate must give
                        // neither a time from samples nor one from the bitrate.
                        s.samples = 0xFFFFFFFFFFFFFFFFull, s.nominal_bitrate = -1;
                      }),
                      false}),
    [](const auto& info) { return info.param.name; });

TEST(OggVorbis, LastPageTooFarFromTheEndFallsBackToNominalBitrate) {
  // With 12100 filler bytes, the last page has 48 lacing bytes and a 27-byte header, so it starts
  // 12175 bytes before the end.
  for (const std::uint8_t channels : {1, 2}) {
    TOggStream s;
    s.channels = channels;
    s.samples = 441000;
    s.trailing_bytes = 12100;   // the last page starts more than 12,060 bytes before the end
    s.nominal_bitrate = 96499;  // 96.499 kbit/s: 96
    const std::string bytes = OggVorbisFile(s);
    const auto [recognised, ogg] = Read(bytes);
    ASSERT_TRUE(recognised);
    // The expected time is bytes / 96 / channels / 125 * 2. For stereo that is bytes * 8 / 96000
    // seconds; mono gives twice that.
    EXPECT_DOUBLE_EQ(ogg.Duration(), bytes.size() / 96.0 / channels / 125 * 2);
  }
}

TEST(OggVorbis, LastPageJustInsideTheSearchIsFound) {
  TOggStream s;
  s.samples = 441000;
  s.trailing_bytes = 11900;  // the header starts 11,974 bytes before the end
  EXPECT_DOUBLE_EQ(Read(OggVorbisFile(s)).ogg.Duration(), 10.0);
}

TEST(OggVorbis, NominalBitrateRoundsHalfToEven) {
  // The nominal bitrate is divided by 1000 and rounded half to even: 96.5 gives 96, 97.5 gives 98
  // and 127.999 gives 128.
  for (const auto& [nominal, kbits] : {std::pair{96500, 96}, {97500, 98}, {127999, 128}}) {
    TOggStream s;
    s.samples = 0;
    s.nominal_bitrate = nominal;
    const std::string bytes = OggVorbisFile(s);
    // With the default two channels, the expected time is bytes / kbits / 2 / 125 * 2.
    EXPECT_DOUBLE_EQ(Read(bytes).ogg.Duration(), bytes.size() / double(kbits) / 2 / 125 * 2)
        << nominal;
  }
}

TEST(OggVorbis, MissingFileThrowsOpenError) {
  TempDir dir;
  // Both a missing path and a directory fail to open, and ReadInfo throws std::system_error for
  // them instead of returning false.
  for (const std::string& path : {dir.File("missing.ogg"), dir.Path()}) {
    TOggVorbis ogg;
    EXPECT_THROW(ogg.ReadInfo(path), std::system_error) << path;
  }
}

// ---- comments ---------------------------------------------------------------------------

struct TTexts {
  std::string title, artist, album, date, genre, comment;
  // The defaulted comparison lets one EXPECT_EQ check all six texts, and PrintTo below shows them
  // when a check fails.
  bool operator==(const TTexts&) const = default;
};

void PrintTo(const TTexts& t, std::ostream* os) {
  *os << "{" << t.title << "|" << t.artist << "|" << t.album << "|" << t.date << "|" << t.genre
      << "|" << t.comment << "}";
}

// The order matches TTexts: title, artist, album, date, genre, comment.
TTexts TextsOf(const TOggVorbis& ogg) {
  return {ogg.Title(), ogg.Artist(), ogg.Album(), ogg.Date(), ogg.Genre(), ogg.Comment()};
}

struct TCommentCase {
  const char* name;
  std::string packet;
  TTexts texts;
};

// In MalformedSequenceEndsValue, each value stops before its first bad byte. The bad bytes are a
// lead byte without a continuation, a lone continuation, an encoded surrogate, an overlong form
// and a code point above U+10FFFF; the surrogate comes first in its value, so the album is empty.
// "TITLE=" takes 6 of the 250 counted bytes, so 243 x's end at byte 249. The four-byte emoji would
// reach 253 and is dropped, and 300 t's keep 244.
class OggComments : public testing::TestWithParam<TCommentCase> {};

TEST_P(OggComments, AreTaken) {
  TOggStream s;
  s.comments = GetParam().packet;
  const auto [recognised, ogg] = Read(OggVorbisFile(s));
  ASSERT_TRUE(recognised);
  // Packets with lying counts or lengths, or with no comment header at all, still leave the stream
  // valid; only the texts change.
  EXPECT_TRUE(ogg.IsValid());
  EXPECT_EQ(TextsOf(ogg), GetParam().texts);
}

// Wraps the items with a fixed vendor string, so only the items differ between cases.
std::string Packet(const std::vector<std::string>& items) {
  return VorbisCommentPacket("Xiph.Org libVorbis I 20200704 (Reducing Environment)", items);
}

// Valid multibyte UTF-8 texts, used to show that well-formed values are kept byte for byte.
const std::string Cjk = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
const std::string Emoji = "\xF0\x9F\x8E\xB5";                    // U+1F3B5
const std::string Cyrillic = "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F";

// Names match in any case but not with a blank before the equals sign. Values are trimmed and
// split at the first equals sign, and a later item replaces an earlier one. PERFORMER fills a
// missing or blank artist, and DESCRIPTION fills a missing comment. TRACKNUMBER is ignored.
INSTANTIATE_TEST_SUITE_P(
    Packets, OggComments,
    testing::Values(
        TCommentCase{"None", Packet({}), {}},
        TCommentCase{"AllSix",
                     Packet({"TITLE=Song", "ARTIST=Singer", "ALBUM=Record", "DATE=2003",
                             "GENRE=Pop", "COMMENT=Nice", "TRACKNUMBER=7"}),
                     {"Song", "Singer", "Record", "2003", "Pop", "Nice"}},
        TCommentCase{"NamesInAnyCase", Packet({"title=a", "Artist=b"}), {"a", "b", "", "", "", ""}},
        // The item is trimmed as a whole, the name on its own is not.
        TCommentCase{"BlankBeforeEqualsSetsNothing",
                     Packet({"TITLE =a", " ARTIST=b"}),
                     {"", "b", "", "", "", ""}},
        TCommentCase{"ValueTrimmed", Packet({"TITLE=  a b \t"}), {"a b", "", "", "", "", ""}},
        TCommentCase{"ValueWithEquals", Packet({"COMMENT=a=b"}), {"", "", "", "", "", "a=b"}},
        TCommentCase{
            "LaterItemReplaces", Packet({"TITLE=one", "TITLE=two"}), {"two", "", "", "", "", ""}},
        TCommentCase{"PerformerWhenNoArtist",
                     Packet({"PERFORMER=p", "DESCRIPTION=d"}),
                     {"", "p", "", "", "", "d"}},
        TCommentCase{"ArtistBeforePerformer",
                     Packet({"PERFORMER=p", "ARTIST=a", "DESCRIPTION=d", "COMMENT=c"}),
                     {"", "a", "", "", "", "c"}},
        TCommentCase{"EmptyArtistTakesPerformer",
                     Packet({"ARTIST=  ", "PERFORMER=p"}),
                     {"", "p", "", "", "", ""}},
        TCommentCase{"NonLatin",
                     Packet({"TITLE=" + Cyrillic, "ARTIST=" + Cjk, "ALBUM=" + Emoji + " x"}),
                     {Cyrillic, Cjk, Emoji + " x", "", "", ""}},
        TCommentCase{"MalformedSequenceEndsValue",
                     Packet({"TITLE=ab\xC3(cd", "ARTIST=x\x80y", "ALBUM=\xED\xA0\x80z",
                             "GENRE=q\xC0\xAFr", "COMMENT=ok\xF4\x90\x80\x80"}),
                     {"ab", "x", "", "", "q", "ok"}},
        TCommentCase{"ValueCutInsideSequence",
                     Packet({"TITLE=" + std::string(243, 'x') + Emoji}),
                     {std::string(243, 'x'), "", "", "", "", ""}},
        // Only the first 250 bytes of an item count; reading goes on after all of it.
        TCommentCase{"LongItemsLookedAtInPart",
                     VorbisCommentPacket(std::string(400, 'v'),
                                         {"TITLE=" + std::string(300, 't'), "ARTIST=a"}),
                     {std::string(244, 't'), "a", "", "", "", ""}},
        // Counts and lengths from the file that run past its end end the list.
        TCommentCase{"CountPastTheEnd",
                     VorbisCommentPacket("v", {"TITLE=kept", "ALBUM=too"}, 0xFFFFFFFF),
                     {"kept", "", "too", "", "", ""}},
        TCommentCase{"ItemLengthPastTheEnd",
                     VorbisCommentPacket("v", {"TITLE=kept"}, 2) + Le32(0xFFFFFFF0) + "ARTIST=x",
                     {"kept", "", "", "", "", ""}},
        TCommentCase{"VendorLengthPastTheEnd", "\x03vorbis" + Le32(0x7FFFFFFF) + "TITLE=x", {}},
        TCommentCase{"NoCommentHeader", "\x05vorbis" + Packet({"TITLE=x"}).substr(7), {}}),
    [](const auto& info) { return info.param.name; });

TEST(OggVorbis, ZeroLengthItemsUpToAHugeCountEndAtTheFileEnd) {
  // Four zero bytes are a whole item, so a count of 2^32 - 1 meets the end of the file.
  TOggStream s;
  // The 60000 zero bytes hold 15000 zero-length items, far short of the count, so reading stops at
  // the end of the file with the title kept.
  s.comments = VorbisCommentPacket("v", {"TITLE=kept"}, 0xFFFFFFFF) + std::string(60000, '\0');
  const auto [recognised, ogg] = Read(OggVorbisFile(s));
  ASSERT_TRUE(recognised);
  EXPECT_EQ(ogg.Title(), "kept");
}

TEST(OggVorbis, EachReadStartsAfresh) {
  TempDir dir;
  TOggStream tagged;
  tagged.comments = Packet({"TITLE=t", "ARTIST=a", "ALBUM=b", "DATE=d", "GENRE=g", "COMMENT=c"});
  WriteFile(dir.File("tagged.ogg"), OggVorbisFile(tagged));
  WriteFile(dir.File("plain.ogg"), OggVorbisFile(TOggStream{}));
  WriteFile(dir.File("foreign.ogg"), "not ogg");
  // One reader is reused: reading plain.ogg must clear the tagged texts, and the failed read of
  // foreign.ogg resets validity, channels and bitrate to 0.
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.ReadInfo(dir.File("tagged.ogg")));
  ASSERT_EQ(ogg.Title(), "t");
  ASSERT_TRUE(ogg.ReadInfo(dir.File("plain.ogg")));
  EXPECT_EQ(TextsOf(ogg), TTexts{});
  EXPECT_FALSE(ogg.ReadInfo(dir.File("foreign.ogg")));
  EXPECT_FALSE(ogg.IsValid());
  EXPECT_EQ(ogg.Channels(), 0);
  EXPECT_EQ(ogg.BitRate(), 0);
}
}  // namespace
