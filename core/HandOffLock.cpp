/*
 * Keeps the flock beside the hand-off list: Acquire polls for it, PassToChild lets a started
 * program inherit it, and that program closes it through ReleaseInheritedHandOffLock once it has
 * read the list.
 */
#include "core/HandOffLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

std::string HandOffLockPath(const std::string& list_path) { return list_path + ".lock"; }

std::optional<THandOffLock> THandOffLock::Acquire(const std::string& list_path,
                                                  std::chrono::milliseconds wait) {
  const int fd = ::open(HandOffLockPath(list_path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  THandOffLock lock(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Polls every 50 ms so the wait ends at the deadline; errors other than contention or
  // interruption give up at once.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lock;
}

THandOffLock::THandOffLock(THandOffLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

THandOffLock::~THandOffLock() {
  if (fd_ >= 0) ::close(fd_);
}

void THandOffLock::PassToChild() {
  ::fcntl(fd_, F_SETFD, 0);
  ::setenv(HandOffLockVariable, std::to_string(fd_).c_str(), 1);
}

void ReleaseInheritedHandOffLock(const std::string& list_path) {
  const char* value = std::getenv(HandOffLockVariable);
  if (!value) return;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  ::unsetenv(HandOffLockVariable);
  // The variable is already cleared; a value that is not a whole number from 0 to 65535 is
  // ignored.
  if (end == value || *end != '\0' || fd < 0 || fd > 65535) return;
  // Only a descriptor that is this very lock file is closed; anything else stays untouched.
  struct stat held {
  }, lock{};
  if (::fstat(static_cast<int>(fd), &held) != 0 ||
      ::stat(HandOffLockPath(list_path).c_str(), &lock) != 0 || held.st_dev != lock.st_dev ||
      held.st_ino != lock.st_ino)
    return;
  ::close(static_cast<int>(fd));
}

void RemoveHandOffList(const std::string& list_path) {
  const int fd = ::open(HandOffLockPath(list_path).c_str(), O_RDWR | O_CLOEXEC);
  // Without a lock file the list is deleted; a lock held elsewhere means a new list is on its way.
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  ::unlink(list_path.c_str());
  if (fd >= 0) ::close(fd);
}
