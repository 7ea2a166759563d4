/*
 * Finds an extension's MIME type by reading the "globs2" file in each data folder and choosing the
 * heaviest matching "*.ext" pattern. MimeTypeFromGlobs gathers the texts in folder order, and
 * MimeTypeInGlobs does all matching, so it can run on texts given directly.
 */
#include "platform/registry/MimeGlobs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/Paths.h"
#include "core/Text.h"

namespace {

// The data folders of the base directory specification, the user's first.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders{XdgFolder("XDG_DATA_HOME", ".local/share")};
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An unset or empty XDG_DATA_DIRS falls back to the default list, and entries that are not
  // absolute paths are dropped.
  std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(list, folder, ':');)
    if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
  return folders;
}

}  // namespace

std::string MimeTypeInGlobs(const std::vector<std::string>& globs_texts,
                            std::string_view extension) {
  // Lowercased once here for the case-insensitive patterns; case-sensitive ones use the extension
  // as given.
  const std::string wanted = "*" + LowerAscii(std::string(extension));
  std::string best;
  long best_weight = -1;
  for (const std::string& text : globs_texts) {
    std::istringstream lines(text);
    // Each line: weight:type:pattern[:flags]; "cs" among the flags makes it case-sensitive.
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line.front() == '#') continue;
      const std::size_t first = line.find(':');
      const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
      // Lines with fewer than two colons are skipped as malformed.
      if (second == std::string::npos) continue;
      const std::size_t third = line.find(':', second + 1);
      const std::string pattern =
          line.substr(second + 1, third == std::string::npos ? third : third - second - 1);
      const std::string flags = third == std::string::npos ? "" : line.substr(third + 1);
      const bool case_sensitive = flags.find("cs") != std::string::npos;
      if (case_sensitive ? pattern != "*" + std::string(extension) : LowerAscii(pattern) != wanted)
        continue;
      char* end = nullptr;
      const long weight = std::strtol(line.c_str(), &end, 10);
      // The weight must fill the whole field before the first colon. Only a strictly greater
      // weight replaces the best, so on a tie the line found first, in an earlier text, wins.
      // "50:audio/mpeg:*.mp3" gives weight 50 and type "audio/mpeg".
      if (end != line.c_str() + first || weight <= best_weight) continue;
      best_weight = weight;
      best = line.substr(first + 1, second - first - 1);
    }
  }
  return best;
}

std::string MimeTypeFromGlobs(const std::string& extension) {
  std::vector<std::string> texts;
  for (const std::string& folder : DataFolders()) {
    std::ifstream file(folder + "/mime/globs2", std::ios::binary);
    // Folders without a readable globs2 file are passed over.
    if (file)
      texts.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return MimeTypeInGlobs(texts, extension);
}
