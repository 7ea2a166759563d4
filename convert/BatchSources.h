#pragma once
// The source files of one batch, so that no result is written over any of them.
#include <string>
#include <vector>

class TBatchSources {
 public:
  explicit TBatchSources(const std::vector<std::string>& paths);
  // Whether path names one of the sources: the same text or the same file under another name.
  bool Holds(const std::string& path) const;

 private:
  struct TIdentity {
    std::string Path;
    unsigned long long Device, Inode;
  };
  std::vector<std::string> paths_;
  std::vector<TIdentity> files_;
};
