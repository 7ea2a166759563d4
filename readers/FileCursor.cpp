/*
 * Serves TFileCursor's reads from a read-ahead window over TFileBytes. Fill makes sure the window
 * covers the bytes at the position, Read copies them out and advances, and the ReadLe helpers
 * decode a fixed-width little-endian number from such a read.
 */
#include "readers/FileCursor.h"

#include <algorithm>

namespace {
constexpr std::size_t ReadAhead = 64 * 1024;
}  // namespace

std::uint64_t TFileCursor::Remaining() const {
  return position_ < file_.Size() ? file_.Size() - position_ : 0;
}

bool TFileCursor::Fill(std::size_t count) {
  // Checked before any allocation, so a hostile count never sizes a buffer.
  if (Remaining() < count) return false;
  // Each subtraction is guarded by the test before it, so no unsigned value wraps. For example,
  // with a window from 1000 holding 65536 bytes, position 1010 and count 4, the offset is 10 and
  // 65526 bytes are left, so no new read happens.
  const bool inside = position_ >= window_start_ && position_ - window_start_ <= window_.size() &&
                      window_.size() - (position_ - window_start_) >= count;
  if (inside) return true;
  window_start_ = position_;
  return file_.ReadExactAt(position_, std::max(count, ReadAhead), window_) ||
         window_.size() >= count;
}

bool TFileCursor::Read(std::size_t count, TBytes& out) {
  if (!Fill(count)) return false;
  const auto begin = window_.begin() + static_cast<std::ptrdiff_t>(position_ - window_start_);
  out.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
  position_ += count;
  return true;
}

bool TFileCursor::ReadLe16(std::uint16_t& value) {
  TBytes bytes;
  if (!Read(2, bytes)) return false;
  value = *LittleEndian16(bytes, 0);
  return true;
}

bool TFileCursor::ReadLe32(std::uint32_t& value) {
  TBytes bytes;
  if (!Read(4, bytes)) return false;
  value = *LittleEndian32(bytes, 0);
  return true;
}

bool TFileCursor::ReadLe64(std::uint64_t& value) {
  TBytes bytes;
  if (!Read(8, bytes)) return false;
  value = *LittleEndian64(bytes, 0);
  return true;
}
