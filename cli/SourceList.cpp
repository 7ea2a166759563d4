/*
 * Turns the command line's inputs into source entries. A file is taken as given, a folder is
 * walked recursively for files with an audio extension, and anything missing or unreadable becomes
 * an entry that carries its problem. Entries are deduplicated by lexically normalized path, so the
 * first naming of a file wins and keeps its position.
 */
#include "cli/SourceList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/AudioFormat.h"

namespace fs = std::filesystem;

namespace {

std::string Reason(const std::error_code& error) { return error.message() + "."; }

// The audio files below a folder; unreadable subfolders are passed over.
std::vector<std::string> WalkFolder(const std::string& folder, std::error_code& error) {
  std::vector<std::string> files;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                        error);
  if (error) return files;
  // An error while stepping ends the walk but keeps the files found so far, which CollectSources
  // still adds after noting the folder's problem.
  for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
    if (error) return files;
    std::error_code type_error;
    const std::string path = walk->path().string();
    // A file whose type cannot be read counts as no regular file and is passed over.
    if (walk->is_regular_file(type_error) && AudioFormatOf(path) != TAudioFormat::Unknown)
      files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<TSourceEntry> CollectSources(const std::vector<std::string>& inputs) {
  std::vector<TSourceEntry> entries;
  std::set<std::string> seen;
  auto add = [&](const std::string& path, std::string problem) {
    if (seen.insert(fs::path(path).lexically_normal().string()).second)
      entries.push_back({path, std::move(problem)});
  };
  for (const std::string& input : inputs) {
    std::error_code error;
    const fs::file_status status = fs::status(input, error);
    if (error || !fs::exists(status)) {
      add(input, error ? Reason(error) : std::string(std::strerror(ENOENT)) + ".");
    } else if (fs::is_directory(status)) {
      const std::vector<std::string> files = WalkFolder(input, error);
      if (error) add(input, "Cannot read the folder: " + Reason(error));
      for (const std::string& file : files) add(file, "");
    } else {
      add(input, "");
    }
  }
  return entries;
}
