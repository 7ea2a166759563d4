#pragma once
// A C file owned by one object and closed once, however its owner is left.
#include <cstdio>
#include <memory>

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;
