/*
 * Opens a source file for stdio reading through a buffer the object owns. A visible length, once
 * set, cuts the file short for Read and Size. Seek does not clamp to it, so Read after a seek past
 * it yields 0.
 */
#include "platform/audio/BufferedFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

TBufferedFile::TBufferedFile() : buffer_(64 * 1024) {}

std::unique_ptr<TBufferedFile> TBufferedFile::Open(const std::string& path) {
  std::unique_ptr<TBufferedFile> file(new TBufferedFile());
  file->file_.reset(std::fopen(path.c_str(), "rb"));
  // Without a buffer of its own, stdio would read in blocks of the file system's size.
  if (!file->file_ ||
      std::setvbuf(file->file_.get(), file->buffer_.data(), _IOFBF, file->buffer_.size()) != 0)
    return nullptr;
  return file;
}

// Count is clamped to the bytes left before the visible length: with length 1000 at position 990,
// at most 10 bytes are read, and at 1000 or beyond none. A short read without a stream error
// returns what it got.
long long TBufferedFile::Read(void* out, std::size_t count) {
  if (visible_length_ >= 0) {
    const off_t at = Tell();
    // Without the position, the clamp cannot be worked out, so this is a read error.
    if (at < 0) return -1;
    count = at >= visible_length_ ? 0 : std::min<std::size_t>(count, visible_length_ - at);
  }
  const std::size_t done = std::fread(out, 1, count, file_.get());
  return done == 0 && std::ferror(file_.get()) ? -1 : static_cast<long long>(done);
}

off_t TBufferedFile::Seek(off_t offset, int whence) {
  return fseeko(file_.get(), offset, whence) == 0 ? Tell() : -1;
}

off_t TBufferedFile::Tell() const { return ftello(file_.get()); }

off_t TBufferedFile::Size() const {
  struct stat info {};
  // fstat sees the whole file on disk, so the visible length caps it.
  if (::fstat(fileno(file_.get()), &info) != 0) return -1;
  return visible_length_ >= 0 ? std::min(info.st_size, visible_length_) : info.st_size;
}
