// The folder history record "hist.dat" and the list's duration text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "core/History.h"
#include "core/ListRow.h"
#include "core/Text.h"
#include "test_support.h"

namespace {

struct DurationCase {
  const char* name;
  float minutes;
  const char* text;
};

class DurationTextTest : public ::testing::TestWithParam<DurationCase> {};

// DurationText takes minutes as a float. 3.5 gives "03 : 30", and 125.25 gives "125 : 15" (0.25 ×
// 60) with no two-digit limit. NaN, infinity and values past the counter give zeros.
TEST_P(DurationTextTest, ShowsWholeMinutesAndTruncatedSeconds) {
  EXPECT_EQ(DurationText(GetParam().minutes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DurationTextTest,
    ::testing::Values(DurationCase{"HalfMinute", 3.5f, "03 : 30"},
                      DurationCase{"Unknown", 0.0f, "00 : 00"},
                      DurationCase{"MoreThanTwoDigits", 125.25f, "125 : 15"},
                      // The float nearest to 137/60 lies just below 2:17.
                      DurationCase{"TruncatedNotRounded", 137.0f / 60.0f, "02 : 16"},
                      DurationCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(),
                                   "00 : 00"},
                      DurationCase{"Infinite", std::numeric_limits<float>::infinity(), "00 : 00"},
                      DurationCase{"PastTheCounter", 1e30f, "00 : 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads a little-endian 32-bit number at an offset. The top byte is cast to uint32_t before its
// 24-bit shift.
std::uint32_t Le32At(const THistoryBytes& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (std::uint32_t(bytes[at + 3]) << 24);
}

// The format index is at offset 0 and the location at 4. Five 256-byte slots follow from offset 8,
// each a length byte and then up to 255 text bytes. Slot k starts at 8 + 256k, so slots 1, 2 and 4
// start at 264, 520 and 1032, and an empty slot has length 0.
TEST(HistoryRecord, SlotsAreLengthPrefixedBehindTheTwoNumbers) {
  THistoryRecord record;
  record.FormatIndex = 2;
  record.Location = 1;
  record.Folders = {"/music", "", "/out", "", "/last"};
  const THistoryBytes bytes = EncodeHistoryRecord(record);
  EXPECT_EQ(Le32At(bytes, 0), 2u);
  EXPECT_EQ(Le32At(bytes, 4), 1u);
  EXPECT_EQ(bytes[8], 6);
  EXPECT_EQ(std::string(bytes.begin() + 9, bytes.begin() + 15), "/music");
  EXPECT_EQ(bytes[264], 0);
  EXPECT_EQ(bytes[520], 4);
  EXPECT_EQ(std::string(bytes.begin() + 521, bytes.begin() + 525), "/out");
  EXPECT_EQ(bytes[1032], 5);
  const THistoryRecord back = DecodeHistoryRecord(bytes);
  EXPECT_EQ(back.FormatIndex, 2);
  EXPECT_EQ(back.Location, 1);
  EXPECT_EQ(back.Folders, record.Folders);
}

// Four 0xFF bytes decode as -1 because the index is read as signed. Every slot gets length 255 and
// a different letter, so a slot read from the wrong offset would show.
TEST(HistoryRecord, NegativeNumbersAndFullSlotsReadBack) {
  THistoryBytes bytes{};
  bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;  // -1: no format selected
  for (std::size_t slot = 0; slot < HistorySlotCount; ++slot) {
    bytes[8 + slot * 256] = 255;
    for (std::size_t i = 1; i < 256; ++i) bytes[8 + slot * 256 + i] = 'a' + slot;
  }
  const THistoryRecord record = DecodeHistoryRecord(bytes);
  EXPECT_EQ(record.FormatIndex, -1);
  for (std::size_t slot = 0; slot < HistorySlotCount; ++slot)
    EXPECT_EQ(record.Folders[slot], std::string(255, static_cast<char>('a' + slot)));
}

// The length byte alone decides where a slot's text ends, not a terminator.
TEST(HistoryRecord, BytesBehindASlotsTextAreIgnored) {
  THistoryBytes bytes{};
  bytes[8] = 2;
  bytes[9] = '/';
  bytes[10] = 'x';
  bytes[11] = 'J';  // not part of the text
  EXPECT_EQ(DecodeHistoryRecord(bytes).Folders[0], "/x");
}

struct CutCase {
  const char* name;
  std::string folder;
  std::size_t bytes;
};

class SlotTextTest : public ::testing::TestWithParam<CutCase> {};

// HistorySlotText cuts a folder to at most 255 bytes without splitting a UTF-8 sequence.
// Utf8Prefix with a large limit is expected to keep the whole cut text. Encoding and then decoding
// gives exactly the cut text.
TEST_P(SlotTextTest, CutsTo255BytesOnACharacterBoundary) {
  const std::string text = HistorySlotText(GetParam().folder);
  EXPECT_EQ(text.size(), GetParam().bytes);
  EXPECT_EQ(text, GetParam().folder.substr(0, text.size()));
  EXPECT_EQ(Utf8Prefix(text, 1000), text);  // whole characters only
  const THistoryRecord back = DecodeHistoryRecord(EncodeHistoryRecord({0, 0, {GetParam().folder}}));
  EXPECT_EQ(back.Folders[0], text);
}

// 253 ASCII bytes plus a three-byte character would end at byte 256, so the cut falls at 253 and
// drops the trailing "x" as well.
INSTANTIATE_TEST_SUITE_P(Folders, SlotTextTest,
                         ::testing::Values(CutCase{"Short", "/home/me/music", 14},
                                           CutCase{"Exactly255", "/" + std::string(254, 'm'), 255},
                                           CutCase{"LongAscii", "/" + std::string(299, 'm'), 255},
                                           // 2-byte characters: the 128th would end at byte 256.
                                           CutCase{"TwoByteCharacters",
                                                   "/" +
                                                       [] {
                                                         std::string s;
                                                         for (int i = 0; i < 200; ++i)
                                                           s += "\xC3\xA9";
                                                         return s;
                                                       }(),
                                                   255},
                                           CutCase{"ThreeByteCharacterAcrossTheEnd",
                                                   std::string(253, 'm') + "\xE2\x82\xAC" + "x",
                                                   253}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh folder and a hist.dat path that does not exist yet.
class HistoryFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("hist.dat");
};

// A missing file returns false and leaves the record as it was.
TEST_F(HistoryFileTest, AMissingFileIsNoHistory) {
  THistoryRecord record;
  record.FormatIndex = 3;
  EXPECT_FALSE(ReadHistoryFile(path, record));
  EXPECT_EQ(record.FormatIndex, 3);
}

// A 5000-byte older file is replaced by exactly one record. Afterwards only hist.dat is in the
// folder, so the ".new" file used for the write does not remain.
TEST_F(HistoryFileTest, WritesExactlyOneRecordAndNoTemporaryFile) {
  WriteFile(path, std::string(5000, 'x'));
  THistoryRecord record;
  record.FormatIndex = 1;
  record.Location = 2;
  record.Folders[4] = "/srv/out";
  WriteHistoryFile(path, record);
  EXPECT_EQ(std::filesystem::file_size(path), HistoryRecordSize);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
  THistoryRecord back;
  ASSERT_TRUE(ReadHistoryFile(path, back));
  EXPECT_EQ(back.Location, 2);
  EXPECT_EQ(back.Folders[4], "/srv/out");
}

// Bytes after the first record are ignored.
TEST_F(HistoryFileTest, ALongerFileGivesItsFirstRecord) {
  THistoryRecord record;
  record.FormatIndex = 2;
  WriteHistoryFile(path, record);
  WriteFile(path, ReadFile(path) + "trailing bytes");
  THistoryRecord back;
  ASSERT_TRUE(ReadHistoryFile(path, back));
  EXPECT_EQ(back.FormatIndex, 2);
}

// A file one byte short throws. The target keeps its own values: FormatIndex stays at its default
// of 0 and Folders[0] at "/kept", not the 3 that was written.
TEST_F(HistoryFileTest, AShortFileIsReportedAndNotApplied) {
  THistoryRecord record;
  record.FormatIndex = 3;
  WriteHistoryFile(path, record);
  WriteFile(path, ReadFile(path).substr(0, HistoryRecordSize - 1));
  THistoryRecord back;
  back.Folders[0] = "/kept";
  try {
    ReadHistoryFile(path, back);
    FAIL() << "a short file was read";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("shorter than one record"), std::string::npos);
  }
  EXPECT_EQ(back.FormatIndex, 0);
  EXPECT_EQ(back.Folders[0], "/kept");
}

// A folder in place of the file makes the read throw, with the system's own text for the error in
// the message.
TEST_F(HistoryFileTest, AnUnreadableFileIsReportedWithTheSystemsReason) {
  std::filesystem::create_directory(path);
  THistoryRecord back;
  try {
    ReadHistoryFile(path, back);
    FAIL() << "a folder was read as a history";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("Is a directory"), std::string::npos) << error.what();
  }
}

// The write goes through path + ".new". When that cannot be created, the write throws and the old
// hist.dat still reads back whole.
TEST_F(HistoryFileTest, AFailedWriteKeepsTheOldHistoryWhole) {
  THistoryRecord old_record;
  old_record.Folders[0] = "/old";
  WriteHistoryFile(path, old_record);
  // The temporary file cannot be made: its name is taken by a folder.
  std::filesystem::create_directory(path + ".new");
  THistoryRecord record;
  record.Folders[0] = "/new";
  EXPECT_THROW(WriteHistoryFile(path, record), std::runtime_error);
  THistoryRecord back;
  ASSERT_TRUE(ReadHistoryFile(path, back));
  EXPECT_EQ(back.Folders[0], "/old");
}

// The message includes the system's reason, as reading does.
TEST_F(HistoryFileTest, AMissingFolderIsReportedWithTheSystemsReason) {
  try {
    WriteHistoryFile(dir.File("gone/hist.dat"), THistoryRecord{});
    FAIL() << "wrote into a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos);
  }
}

}  // namespace
