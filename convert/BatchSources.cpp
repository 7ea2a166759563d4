/*
 * Keeps each source path of a batch in lexically normalized form and, for sources that can be
 * stat'ed now, their device and inode number. Holds tries the text match first, then identity, so
 * a destination reached through another name still counts as a source.
 */
#include "convert/BatchSources.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

// False when stat fails, for instance for a path that does not exist yet; device and inode are
// then left untouched.
bool IdentityOf(const std::string& path, unsigned long long& device, unsigned long long& inode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

// Purely lexical: "a/./b" and "a/b" match, but symbolic links are not followed, which the identity
// check covers.
std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

TBatchSources::TBatchSources(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    paths_.push_back(Normal(path));
    // A source that cannot be stat'ed now is matched by text only.
    TIdentity file{path, 0, 0};
    if (IdentityOf(path, file.Device, file.Inode)) files_.push_back(file);
  }
}

bool TBatchSources::Holds(const std::string& path) const {
  if (std::find(paths_.begin(), paths_.end(), Normal(path)) != paths_.end()) return true;
  unsigned long long device = 0, inode = 0;
  if (!IdentityOf(path, device, inode)) return false;
  // The source must still be that file: a deleted source's number may be given anew.
  return std::any_of(files_.begin(), files_.end(), [&](const TIdentity& file) {
    unsigned long long now_device = 0, now_inode = 0;
    return file.Device == device && file.Inode == inode &&
           IdentityOf(file.Path, now_device, now_inode) && now_device == device &&
           now_inode == inode;
  });
}
