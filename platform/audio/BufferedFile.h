#pragma once
// A source file read through a 64 KiB buffer. The decoding libraries ask for a few bytes at a
// time (a frame's header, then its body; a chunk of samples), and each of those asks would
// otherwise be a system call of its own.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/FileCloser.h"

class TBufferedFile {
 public:
  // Null when the file cannot be opened for reading.
  static std::unique_ptr<TBufferedFile> Open(const std::string& path);

  // Up to count bytes into out: the count read, 0 at the end, -1 on a read error.
  long long Read(void* out, std::size_t count);
  // Moves as fseek does (whence SEEK_SET, SEEK_CUR or SEEK_END): the new position, or -1.
  off_t Seek(off_t offset, int whence);
  off_t Tell() const;
  // The file's size in bytes, or -1; no more than the visible length.
  off_t Size() const;
  // Makes the file look as if it ended after length bytes.
  void SetVisibleLength(off_t length) { visible_length_ = length; }

 private:
  TBufferedFile();

  std::vector<char> buffer_;  // stdio's buffer: declared first, so the file is closed before it
  TFilePtr file_;
  off_t visible_length_ = -1;  // none
};
