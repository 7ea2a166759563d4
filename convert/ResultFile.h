#pragma once
// A result of the batch. It is written under a temporary name in its destination folder and
// gets its final name only when it is complete, so a failure never leaves a cut-off file
// under the final name and never touches an earlier file of that name.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// A source that gives no result; the text is the reason, named with the source at the end.
class EUnconverted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A result that could not be made; the text names the output and the system's reason.
class EResultError : public EUnconverted {
 public:
  EResultError(const std::string& action, const std::string& path, int error_number);
};

// Removes the temporary files that the process `pid`, which ended without cleaning up (killed
// or crashed), left for final_path.
void RemoveLeftoverTemporaries(const std::string& final_path, int pid);

class TResultFile {
 public:
  // Creates the temporary file in the folder of final_path; raises EResultError when it cannot.
  explicit TResultFile(std::string final_path);
  // A result that was not committed is removed.
  ~TResultFile();
  TResultFile(const TResultFile&) = delete;
  TResultFile& operator=(const TResultFile&) = delete;

  const std::string& FinalPath() const { return final_path_; }
  const std::string& TempPath() const { return temp_path_; }

  // Appends the bytes through a large buffer, so that the file gets few big writes; raises
  // EResultError when a write of the buffer fails.
  void Write(std::span<const std::uint8_t> bytes);
  // Overwrites bytes at offset (after writing the buffer); raises EResultError unless all of
  // them are written.
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // For a writer that writes the temporary file by its name: closes this handle first. Writes
  // the buffer and raises EResultError when that or the close fails.
  void CloseHandle();
  // Closes the file and gives it its final name, replacing any file of that name.
  void Commit();

 private:
  std::string final_path_;
  std::string temp_path_;
  // Writes the buffered bytes to the file.
  void Flush();

  int fd_ = -1;
  bool committed_ = false;
  std::vector<std::uint8_t> pending_;
};
