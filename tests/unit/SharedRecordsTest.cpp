// Run modes, path classification, file-name safety, the settings record and the hand-off list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/AudioFormat.h"
#include "core/HandOffList.h"
#include "core/Paths.h"
#include "core/QualitySettings.h"
#include "core/RunMode.h"
#include "core/Text.h"
#include "test_support.h"

// Only a one-letter argument picks a mode, in either case. A leading "-" or "/", a second letter
// or an empty argument all give Plain.
TEST(RunModeOf, ChoosesByLowerCasedFirstArgument) {
  const std::pair<const char*, TRunMode> cases[] = {
      {"c", TRunMode::Convert}, {"C", TRunMode::Convert},  {"a", TRunMode::Add},
      {"O", TRunMode::Options}, {"r", TRunMode::CDTracks}, {"-c", TRunMode::Plain},
      {"/c", TRunMode::Plain},  {"cc", TRunMode::Plain},   {"", TRunMode::Plain}};
  for (const auto& [argument, mode] : cases) EXPECT_EQ(RunModeOf(argument), mode) << argument;
}

// The extension is matched without regard to case, and a trailing space is ignored. A dot in a
// folder name does not count, a name that is all extension (".ogg") does, and ".mpeg" is not taken
// for MP3.
TEST(AudioFormatOf, ClassifiesByExtensionOnly) {
  const std::pair<const char*, TAudioFormat> cases[] = {{"/music/song.MP3", TAudioFormat::MP3},
                                                        {"/music/song.mp3 ", TAudioFormat::MP3},
                                                        {"/music/song", TAudioFormat::Unknown},
                                                        {"/music.wav/song", TAudioFormat::Unknown},
                                                        {".ogg", TAudioFormat::OGG},
                                                        {"/a/song.mpeg", TAudioFormat::Unknown},
                                                        {"/a/b.Wma", TAudioFormat::WMA},
                                                        {"/a/b.wav", TAudioFormat::WAV}};
  for (const auto& [path, format] : cases) EXPECT_EQ(AudioFormatOf(path), format) << path;
}

TEST(Paths, SafeFileNameAndExtensionReplacement) {
  // Each of / : ? " * < > | and the backslash becomes an underscore; spaces and non-ASCII letters
  // stay.
  EXPECT_EQ(SafeFileName("AC/DC: Live?"), "AC_DC_ Live_");
  EXPECT_EQ(SafeFileName("a\"*<>|\\b"), "a______b");
  EXPECT_EQ(SafeFileName("Plain name é"), "Plain name é");
  // ReplaceExtension swaps the name's own extension or, if the name has none, appends one. The dot
  // in "a.b" belongs to the folder and is left alone.
  EXPECT_EQ(ReplaceExtension("/a/song.mp3", ".wav"), "/a/song.wav");
  EXPECT_EQ(ReplaceExtension("/a.b/song", ".wav"), "/a.b/song.wav");
  EXPECT_EQ(FileNamePart("/a/b/c.ogg"), "c.ogg");
  // ProgramFolder must end in exactly one slash.
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_NE(folder.substr(0, folder.size() - 1).back(), '/');
}

TEST(Text, CutsAndConvertsWithoutSplittingCharacters) {
  // The limit counts characters, not bytes: the four characters "añb€" take 1 + 2 + 1 + 3 = 7
  // bytes. A limit past the end returns the whole text.
  EXPECT_EQ(Utf8Prefix("añb€c", 4), "añb€");
  EXPECT_EQ(Utf8Prefix("abc", 10), "abc");
  // The explicit length 7 keeps the leading NUL, where a plain literal would end. Control
  // characters and spaces go from both ends; the inner space stays.
  EXPECT_EQ(TrimControl(std::string("\0 x y\t\r", 7)), "x y");
  EXPECT_EQ(Latin1ToUtf8("\xE9"), "é");
  // A character outside Latin-1 becomes one '?'. In the next check, each byte of a malformed
  // sequence becomes its own '?', giving two, three and one.
  EXPECT_EQ(Utf8ToLatin1("é€"), "\xE9?");
  // Overlong forms, surrogates and cut sequences are malformed.
  EXPECT_EQ(Utf8ToLatin1("\xC0\xA9|\xED\xA0\x80|\xC3"), "??|???|?");
  // The emoji lies above U+FFFF, so it becomes a surrogate pair with each 16-bit unit written low
  // byte first; the stray 0xFF byte becomes U+FFFD.
  EXPECT_EQ(Utf8ToUtf16Le("A😀\xFF"), std::string("A\0\x3D\xD8\x00\xDE\xFD\xFF", 8));
  // Decoding stops at the first zero unit, so the "Z" after it is dropped.
  EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\x3D\xD8\x00\xDE\0\0Z\0", 10)), "A😀");
}

TEST(QualitySettingsFile, DefaultsHaveTheDocumentedBytes) {
  // All 20 encoded bytes are compared, so a change to any default, field order or width shows
  // here.
  const auto bytes = EncodeQualitySettings(TQualitySettings{});
  const std::array<std::uint8_t, 20> expected = {0, 0, 0,   0, 0, 0, 0,    0,    128,  0,
                                                 0, 0, 128, 0, 0, 0, 0xCD, 0xCC, 0xCC, 0x3E};
  EXPECT_EQ(bytes, expected);
}

TEST(QualitySettingsFile, ReadsFirstTwentyBytesAndRejectsShortFiles) {
  TempDir dir;
  const std::string path = dir.File("sv.cfg");
  TQualitySettings written;
  written.VBR = 2;
  written.Reserved = {7, 8, 9};
  written.MP3Bitrate = 192;
  // After writing, "tail" is appended; reading takes only the first 20 bytes and ignores the rest.
  WriteQualitySettings(path, written);
  { std::ofstream(path, std::ios::binary | std::ios::app) << "tail"; }
  TQualitySettings read;
  ASSERT_TRUE(ReadQualitySettings(path, read));
  EXPECT_TRUE(read.IsVBR());
  // The reserved bytes and the bitrate also survive the round trip, since the whole encoding is
  // compared.
  EXPECT_EQ(EncodeQualitySettings(read), EncodeQualitySettings(written));

  // At 19 bytes, one short of a record, the read fails just as for a missing file.
  std::filesystem::resize_file(path, 19);
  EXPECT_FALSE(ReadQualitySettings(path, read));
  EXPECT_FALSE(ReadQualitySettings(dir.File("missing.cfg"), read));
}

TEST(HandOffList, SplitsLinesOnAnyLineEnd) {
  TempDir dir;
  const std::string path = dir.File("fns");
  // CRLF, LF and a lone CR each end a line, and a last line with no ending is kept.
  WriteFile(path, "DestFormat=MP3\r\n/a b.wav\n/c.ogg\r/d.wma");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadHandOffList(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"DestFormat=MP3", "/a b.wav", "/c.ogg", "/d.wma"}));
  // A missing list reads as failure.
  EXPECT_FALSE(ReadHandOffList(dir.File("none"), lines));
}

TEST(HandOffList, DestFormatValueIsLookedUpByKey) {
  // The key is found on any line and in any case. The value is everything after the first '=',
  // spaces and further '=' included, and it is empty when the key has no '=' or no line holds the
  // key.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"destformat=MP3", "/x"}, "MP3"},
      {{"DestFormat= MP3"}, " MP3"},
      {{"/x", "DESTFORMAT=OGG=1"}, "OGG=1"},
      {{"DestFormat"}, ""},
      {{}, ""}};
  for (const auto& [lines, value] : cases) EXPECT_EQ(DestFormatValue(lines), value);
}
