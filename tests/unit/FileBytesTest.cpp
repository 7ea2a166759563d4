/*
 * Checks the file reader and its number helpers. ReadAt clips a request to the file's end and
 * still succeeds, while ReadExactAt and the endian readers fail when the bytes are not all there.
 * A path that cannot be opened, including a folder, reports not open and fails reads.
 */
#include <gtest/gtest.h>

#include "readers/FileBytes.h"
#include "test_support.h"

TEST(FileBytes, ReadsAreClippedToTheFile) {
  TempDir dir;
  const std::string path = dir.File("clip");
  WriteFile(path, "0123456789");
  TFileBytes file(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10u);
  TBytes out;
  // From offset 8 of 10 bytes only "89" remains, and a read starting at the end succeeds with no
  // bytes.
  EXPECT_TRUE(file.ReadAt(8, 1000000000, out));  // a huge count allocates only what is there
  EXPECT_EQ(BytesText(out, 0, 100), "89");
  EXPECT_TRUE(file.ReadAt(10, 4, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(file.ReadExactAt(2, 3, out));
  EXPECT_EQ(BytesText(out, 0, 3), "234");
  // Only two bytes lie past offset 8, fewer than the three asked for.
  EXPECT_FALSE(file.ReadExactAt(8, 3, out));
}

TEST(FileBytes, MissingFileAndFolderAreNotOpen) {
  TBytes out;
  TempDir dir;
  for (const std::string& path : {std::string("/nonexistent/sonivert"), dir.Path()}) {
    TFileBytes file(path);
    EXPECT_FALSE(file.IsOpen()) << path;
    EXPECT_FALSE(file.ReadAt(0, 1, out)) << path;
  }
}

TEST(FileBytes, NumbersAreBoundsChecked) {
  const TBytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(BigEndian16(bytes, 0), 0x1234u);
  EXPECT_EQ(BigEndian24(bytes, 2), 0x56789Au);
  EXPECT_EQ(BigEndian32(bytes, 1), 0x3456789Au);
  EXPECT_EQ(LittleEndian16(bytes, 3), 0x9A78u);
  EXPECT_EQ(LittleEndian32(bytes, 0), 0x78563412u);
  // Four bytes from offset 2 would need index 5, one past the end. An offset of SIZE_MAX must
  // fail, not wrap around to the start.
  EXPECT_FALSE(BigEndian32(bytes, 2).has_value());
  EXPECT_FALSE(LittleEndian64(bytes, 0).has_value());
  EXPECT_FALSE(BigEndian16(bytes, SIZE_MAX).has_value());
  EXPECT_TRUE(BytesAre(bytes, 1, "\x34\x56"));
  EXPECT_FALSE(BytesAre(bytes, 4, std::string_view("\x9A\x00", 2)));
  EXPECT_EQ(BytesText(bytes, 6, 2), "");
}
