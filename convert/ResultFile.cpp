#include "convert/ResultFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Paths.h"

namespace {

// Bytes gathered before one write of the file.
constexpr std::size_t BufferBytes = std::size_t(1) << 18;

std::string ErrorText(const std::string& action, const std::string& path, int error_number) {
  return "Cannot " + action + " " + path + ": " +
         std::strerror(error_number != 0 ? error_number : EIO) + ".";
}

// A name in the folder of final_path that no other file has: hidden, and marked as a part.
std::string TempName(const std::string& final_path, unsigned attempt, pid_t pid = ::getpid()) {
  const std::string name = FileNamePart(final_path);
  const std::string folder = final_path.substr(0, final_path.size() - name.size());
  return folder + "." + name + "." + std::to_string(pid) + "-" + std::to_string(attempt) + ".part";
}

// Writes all bytes at offset (or appends when offset is negative); errno tells why not.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = offset < 0 ? ::write(fd, bytes, count) : ::pwrite(fd, bytes, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return errno = ENOSPC, false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& final_path, int pid) {
  // Names are taken in order of attempts, so the first one missing ends the search.
  for (unsigned attempt = 0; ::unlink(TempName(final_path, attempt, pid).c_str()) == 0; ++attempt) {
  }
}

EResultError::EResultError(const std::string& action, const std::string& path, int error_number)
    : EUnconverted(ErrorText(action, path, error_number)) {}

TResultFile::TResultFile(std::string final_path) : final_path_(std::move(final_path)) {
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    temp_path_ = TempName(final_path_, attempt);
    fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 1000)) {
      const int error = errno;
      temp_path_.clear();
      throw EResultError("create", final_path_, error);
    }
  }
}

TResultFile::~TResultFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void TResultFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw EResultError("write", final_path_, EBADF);
  if (pending_.capacity() < BufferBytes) pending_.reserve(BufferBytes);
  if (pending_.size() + bytes.size() > BufferBytes) Flush();
  if (bytes.size() >= BufferBytes) {
    if (!WriteAll(fd_, bytes.data(), bytes.size(), -1))
      throw EResultError("write", final_path_, errno);
    return;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void TResultFile::Flush() {
  if (pending_.empty()) return;
  const bool written = WriteAll(fd_, pending_.data(), pending_.size(), -1);
  const int error = errno;
  pending_.clear();
  if (!written) throw EResultError("write", final_path_, error);
}

void TResultFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw EResultError("write", final_path_, EBADF);
  Flush();
  if (!WriteAll(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)))
    throw EResultError("write", final_path_, errno);
}

void TResultFile::CloseHandle() {
  if (fd_ < 0) return;
  // The buffer first; a result whose last bytes were not written is not complete.
  Flush();
  const int fd = fd_;
  fd_ = -1;
  // A failing close may mean that earlier writes were lost.
  if (::close(fd) != 0) throw EResultError("write", final_path_, errno);
}

void TResultFile::Commit() {
  CloseHandle();
  if (std::rename(temp_path_.c_str(), final_path_.c_str()) != 0)
    throw EResultError("save", final_path_, errno);
  committed_ = true;
}
