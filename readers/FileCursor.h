#pragma once
// Sequential reading of a file from a moving position, as the ASF and Ogg readers walk
// their headers. A read either delivers all its bytes and moves on, or fails and leaves
// the position alone; the position may be set past the end, where every read fails.
#include <cstddef>
#include <cstdint>

#include "readers/FileBytes.h"

class TFileCursor {
 public:
  explicit TFileCursor(const TFileBytes& file, std::uint64_t position = 0)
      : file_(file), position_(position) {}

  std::uint64_t Position() const { return position_; }
  void Seek(std::uint64_t position) { position_ = position; }
  void Skip(std::uint32_t count) { position_ += count; }
  // Bytes from the position to the end of the file; 0 at or past the end.
  std::uint64_t Remaining() const;

  bool Read(std::size_t count, TBytes& out);
  bool ReadLe16(std::uint16_t& value);
  bool ReadLe32(std::uint32_t& value);
  bool ReadLe64(std::uint64_t& value);

 private:
  // Makes the window hold the count bytes at the position; false when the file ends first.
  bool Fill(std::size_t count);

  const TFileBytes& file_;
  std::uint64_t position_;
  // Bytes read ahead, so that walking many small items does not cost a read each.
  TBytes window_;
  std::uint64_t window_start_ = 0;
};
