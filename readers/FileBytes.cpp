/*
 * Reads a regular file at given offsets with pread and decodes big- and little-endian integers,
 * magic bytes and text from byte spans, with every access checked against the span's end. The
 * file's size is taken once when it opens, and reads are clamped to it. A failed open leaves fd_
 * negative, so every later read returns false.
 */
#include "readers/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

TFileBytes::TFileBytes(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat info {};
  // Anything that is not a regular file, such as a directory or pipe, is refused, so size_ is a
  // real byte count.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

TFileBytes::~TFileBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool TFileBytes::ReadAt(std::uint64_t offset, std::size_t count, TBytes& out) const {
  out.clear();
  if (fd_ < 0) return false;
  // Reading at or past the end is not an error: it returns true with nothing read.
  if (offset >= size_) return true;
  // Never allocate more than the file can give, whatever the caller asked for.
  const auto available = size_ - offset;
  // For example, with size 100, offset 90 and count 50, only 10 bytes are requested.
  out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, available)));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      out.clear();
      return false;
    }
    if (got == 0) break;  // the file shrank since it was opened
    done += static_cast<std::size_t>(got);
  }
  // After a short read, out keeps only the bytes that arrived.
  out.resize(done);
  return true;
}

bool TFileBytes::ReadExactAt(std::uint64_t offset, std::size_t count, TBytes& out) const {
  return ReadAt(offset, count, out) && out.size() == count;
}

namespace {
bool Fits(TByteSpan bytes, std::size_t pos, std::size_t count) {
  // The check subtracts instead of adding, so pos plus count cannot overflow.
  return pos <= bytes.size() && bytes.size() - pos >= count;
}

template <typename T>
std::optional<T> Decode(TByteSpan bytes, std::size_t pos, std::size_t count, bool big_endian) {
  if (!Fits(bytes, pos, count)) return std::nullopt;
  T value = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // For little-endian, bytes 0x34 0x12 are read last-first: 0x12 first, then 0x1234.
    const std::size_t index = big_endian ? pos + k : pos + count - 1 - k;
    value = static_cast<T>((value << 8) | bytes[index]);
  }
  return value;
}
}  // namespace

std::optional<std::uint16_t> BigEndian16(TByteSpan bytes, std::size_t pos) {
  return Decode<std::uint16_t>(bytes, pos, 2, true);
}
std::optional<std::uint32_t> BigEndian24(TByteSpan bytes, std::size_t pos) {
  return Decode<std::uint32_t>(bytes, pos, 3, true);
}
std::optional<std::uint32_t> BigEndian32(TByteSpan bytes, std::size_t pos) {
  return Decode<std::uint32_t>(bytes, pos, 4, true);
}
std::optional<std::uint16_t> LittleEndian16(TByteSpan bytes, std::size_t pos) {
  return Decode<std::uint16_t>(bytes, pos, 2, false);
}
std::optional<std::uint32_t> LittleEndian32(TByteSpan bytes, std::size_t pos) {
  return Decode<std::uint32_t>(bytes, pos, 4, false);
}
std::optional<std::uint64_t> LittleEndian64(TByteSpan bytes, std::size_t pos) {
  return Decode<std::uint64_t>(bytes, pos, 8, false);
}

bool BytesAre(TByteSpan bytes, std::size_t pos, std::string_view magic) {
  if (!Fits(bytes, pos, magic.size())) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string BytesText(TByteSpan bytes, std::size_t pos, std::size_t count) {
  if (pos >= bytes.size()) return {};
  // A range that runs past the end is cut short rather than refused.
  const std::size_t n = std::min(count, bytes.size() - pos);
  return std::string(reinterpret_cast<const char*>(bytes.data() + pos), n);
}
