#pragma once
// The fuzzers' input as a file: the readers and the audio layer take paths, so each input
// is written to an anonymous in-memory file and handed over as its /proc/self/fd path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class TFuzzFile {
 public:
  TFuzzFile(const std::uint8_t* data, std::size_t size, const char* name = "fuzz-input")
      : fd_(memfd_create(name, 0)) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < size) {
      const ssize_t written = write(fd_, data + done, size - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
  }
  ~TFuzzFile() {
    if (fd_ >= 0) close(fd_);
  }
  TFuzzFile(const TFuzzFile&) = delete;
  TFuzzFile& operator=(const TFuzzFile&) = delete;

  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};
