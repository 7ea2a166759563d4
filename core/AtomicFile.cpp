#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw std::runtime_error("Cannot write the file " + path + ": " + std::strerror(error) + ".");
}

// The temporary file: removed unless it has been renamed into place.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(const std::string& path) : name_(path + ".XXXXXX") {
    fd_ = mkstemp(name_.data());
  }
  ~TTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }
  // Closes the descriptor; false when the last writes could not be completed.
  bool Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }
  void MarkRenamed() { renamed_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

// The mode a newly created file gets: read and write for everyone the umask allows.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  TTemporaryFile temporary(path);
  if (temporary.Fd() < 0) Fail(path, errno);
  struct stat existing {};
  const mode_t mode =
      ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : NewFileMode();
  if (::fchmod(temporary.Fd(), mode) != 0) Fail(path, errno);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(temporary.Fd(), bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(path, written < 0 ? errno : EIO);
    done += static_cast<std::size_t>(written);
  }
  if (::fsync(temporary.Fd()) != 0) Fail(path, errno);
  if (!temporary.Close()) Fail(path, errno);
  if (::rename(temporary.Name().c_str(), path.c_str()) != 0) Fail(path, errno);
  temporary.MarkRenamed();
}
