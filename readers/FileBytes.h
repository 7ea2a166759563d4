#pragma once
// Bounded, read-only access to the bytes of a file, and bounds-checked number decoding
// from a byte buffer. The readers of untrusted files use these so that a short or hostile
// file can only make a read report failure, never return garbage or read past a buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using TBytes = std::vector<std::uint8_t>;
using TByteSpan = std::span<const std::uint8_t>;

// A file opened read-only for as long as the object lives; reads take an explicit
// offset and never move a shared position.
class TFileBytes {
 public:
  explicit TFileBytes(const std::string& path);
  ~TFileBytes();
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  // Whether the file could be opened and its size taken.
  bool IsOpen() const { return fd_ >= 0; }
  // The file's size in bytes, 0 when it is not open.
  std::uint64_t Size() const { return size_; }

  // Up to `count` bytes from `offset` into `out` (resized to what was read): fewer at the
  // end of the file, none at or past it. False on an I/O error or when not open.
  bool ReadAt(std::uint64_t offset, std::size_t count, TBytes& out) const;
  // Exactly `count` bytes from `offset`, or false (a short file counts as a failure).
  bool ReadExactAt(std::uint64_t offset, std::size_t count, TBytes& out) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Numbers at `pos` in `bytes`; nullopt when they do not lie wholly inside.
std::optional<std::uint16_t> BigEndian16(TByteSpan bytes, std::size_t pos);
std::optional<std::uint32_t> BigEndian24(TByteSpan bytes, std::size_t pos);
std::optional<std::uint32_t> BigEndian32(TByteSpan bytes, std::size_t pos);
std::optional<std::uint16_t> LittleEndian16(TByteSpan bytes, std::size_t pos);
std::optional<std::uint32_t> LittleEndian32(TByteSpan bytes, std::size_t pos);
std::optional<std::uint64_t> LittleEndian64(TByteSpan bytes, std::size_t pos);

// Whether the bytes at `pos` equal `magic` exactly (false when they do not fit).
bool BytesAre(TByteSpan bytes, std::size_t pos, std::string_view magic);
// The bytes from `pos` of at most `count` bytes, clipped to the buffer, as a string.
std::string BytesText(TByteSpan bytes, std::size_t pos, std::size_t count);
