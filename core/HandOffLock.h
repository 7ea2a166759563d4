#pragma once
// The lock beside the hand-off list ("fns.lock"): a menu action holds it from before it
// writes the list until the program it started has read the list, so two actions started
// at the same moment never mix their lists and a finishing batch never deletes a list that
// is still on its way. The lock is an flock() on the file, so it dies with its last holder
// and never outlives a crashed program.
#include <chrono>
#include <optional>
#include <string>

// The environment variable through which the started program learns the descriptor of the
// lock it inherited.
inline constexpr const char* HandOffLockVariable = "SONIVERT_HANDOFF_LOCK";

// The lock file that belongs to the hand-off list at list_path.
std::string HandOffLockPath(const std::string& list_path);

// A held lock; released when it goes out of scope unless handed to a started program.
class THandOffLock {
 public:
  // Waits at most wait for the lock; nothing when it stays held elsewhere or cannot be made.
  static std::optional<THandOffLock> Acquire(const std::string& list_path,
                                             std::chrono::milliseconds wait);
  THandOffLock(THandOffLock&& other) noexcept;
  THandOffLock& operator=(THandOffLock&&) = delete;
  THandOffLock(const THandOffLock&) = delete;
  ~THandOffLock();

  // Lets the next started program inherit the lock: the descriptor stays open across exec
  // and its number is put into HandOffLockVariable.
  void PassToChild();

 private:
  explicit THandOffLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Called by the program once it has read the list at list_path: closes the inherited lock
// when the variable names a descriptor that really is that list's lock.
void ReleaseInheritedHandOffLock(const std::string& list_path);

// Deletes the hand-off list at the end of a batch, unless a menu action is handing over a
// new list at that moment (its lock is held), which then belongs to the next program.
void RemoveHandOffList(const std::string& list_path);
