#pragma once
// The sources a command line names: files as given, folders walked for the four kinds.
#include <string>
#include <vector>

struct TSourceEntry {
  std::string Path;
  std::string Problem;  // why it cannot be a source (missing, unreadable); empty when usable
};

// Files in the order given; the files of a folder and its subfolders sorted by path, only
// those whose extension names WAV, MP3, WMA or OGG. A file named twice counts once.
std::vector<TSourceEntry> CollectSources(const std::vector<std::string>& inputs);
