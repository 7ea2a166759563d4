/*
 * Reads and writes the folder history as one fixed 1288-byte record: Encode and Decode map a
 * THistoryRecord to and from bytes, ReadHistoryFile decodes the first whole record of the file,
 * and WriteHistoryFile writes the record to "<path>.new", syncs and closes it, then renames it
 * over the old file.
 */
#include "core/History.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/Text.h"

namespace {

// The two 32-bit numbers come first; five slots of 256 bytes follow and fill the record exactly: 8
// + 5 * 256 = 1288.
constexpr std::size_t FoldersOffset = 8;
constexpr std::size_t SlotSize = 1 + HistorySlotTextBytes;

void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t GetLe32(const std::uint8_t* at) {
  // The top byte is widened first so that shifting it by 24 stays in unsigned range.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (std::uint32_t(at[3]) << 24);
}

// Owns one open file descriptor.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close is seen; false with errno set on failure.
  bool Close() {
    const int fd = fd_;
    // The member is cleared before closing so the destructor never closes that number again, even
    // when close fails.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::runtime_error ReadError(const std::string& path, const std::string& reason) {
  return std::runtime_error("Cannot read the folder history " + path + ": " + reason + ".");
}
std::runtime_error WriteError(const std::string& path, int error) {
  return std::runtime_error("Cannot write the folder history " + path + ": " +
                            std::strerror(error) + ".");
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, ending the loop.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string HistorySlotText(std::string_view folder) {
  return Utf8PrefixBytes(folder, HistorySlotTextBytes);
}

THistoryBytes EncodeHistoryRecord(const THistoryRecord& record) {
  THistoryBytes bytes{};
  PutLe32(&bytes[0], static_cast<std::uint32_t>(record.FormatIndex));
  PutLe32(&bytes[4], static_cast<std::uint32_t>(record.Location));
  for (std::size_t slot = 0; slot < HistorySlotCount; ++slot) {
    // Each folder is cut to 255 bytes first, so the length byte and the copy both fit the slot.
    const std::string text = HistorySlotText(record.Folders[slot]);
    std::uint8_t* at = &bytes[FoldersOffset + slot * SlotSize];
    at[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(at + 1, text.data(), text.size());
  }
  return bytes;
}

THistoryRecord DecodeHistoryRecord(const THistoryBytes& bytes) {
  THistoryRecord record;
  record.FormatIndex = static_cast<std::int32_t>(GetLe32(&bytes[0]));
  record.Location = static_cast<std::int32_t>(GetLe32(&bytes[4]));
  for (std::size_t slot = 0; slot < HistorySlotCount; ++slot) {
    // Any length byte fits: the slot holds 255 bytes behind it.
    const std::uint8_t* at = &bytes[FoldersOffset + slot * SlotSize];
    record.Folders[slot].assign(reinterpret_cast<const char*>(at + 1), at[0]);
  }
  return record;
}

bool ReadHistoryFile(const std::string& path, THistoryRecord& record) {
  TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // A missing file is the only case reported by returning false; every other open error raises.
    if (errno == ENOENT) return false;
    throw ReadError(path, std::strerror(errno));
  }
  THistoryBytes bytes{};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ReadError(path, std::strerror(errno));
    // End of file before 1288 bytes is an error; bytes after the first record are never read.
    if (got == 0) throw ReadError(path, "the file is shorter than one record");
    done += static_cast<std::size_t>(got);
  }
  // Decoding only after a whole read leaves record untouched on every error.
  record = DecodeHistoryRecord(bytes);
  return true;
}

void WriteHistoryFile(const std::string& path, const THistoryRecord& record) {
  const THistoryBytes bytes = EncodeHistoryRecord(record);
  const std::string temporary = path + ".new";
  TFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) throw WriteError(path, errno);
  // The chain stops at the first failing step, so the temporary is renamed only after its data was
  // written, synced and closed.
  const bool whole =
      WriteAll(file.get(), bytes.data(), bytes.size()) && ::fsync(file.get()) == 0 && file.Close();
  if (!whole || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // errno is saved before unlink can change it.
    const int error = errno;
    ::unlink(temporary.c_str());
    throw WriteError(path, error);
  }
}
