// Whole-file replacement: the new bytes or the old file, never a truncated mix, no leftovers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/AtomicFile.h"
#include "test_support.h"

namespace {

// Counts the folder's entries, so a temporary file left behind shows up as a second entry.
std::size_t EntriesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheContentAndKeepsTheFileMode) {
  TempDir dir;
  const std::string path = dir.File("sv.cfg");
  WriteFile(path, "a longer old content");
  // A mode other than the one a new file would get, 0640, which the replacement must keep.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  WriteFileAtomically(path, "new");
  EXPECT_EQ(ReadFile(path), "new");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Only the replaced file remains: no temporary file is left beside it.
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFile, AFailureNamesTheReasonAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.File("sv.cfg");
  std::filesystem::create_directory(path);  // a folder cannot be replaced by a file
  try {
    WriteFileAtomically(path, "new");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // The message carries the path and the system's reason.
    EXPECT_EQ(std::string(error.what()), "Cannot write the file " + path + ": Is a directory.");
  }
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // The folder stays in place and nothing else was created next to it.
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  // A missing parent folder fails too, with the same exception type.
  EXPECT_THROW(WriteFileAtomically(dir.File("missing/sv.cfg"), "x"), std::runtime_error);
}

}  // namespace
