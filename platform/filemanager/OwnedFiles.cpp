/*
 * Reads, writes and removes the menu registration's files, and reports each failure as
 * EMenuFileError. WriteOwnedFile first checks the current permissions and content, using
 * ReadOwnedFile, so a file that already matches is left untouched. Otherwise it creates the parent
 * folders, writes the file atomically and then sets its permissions. RemoveOwnedFile deletes the
 * file, then climbs the folders above it, removing each one while it is empty.
 */
#include "platform/filemanager/OwnedFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw EMenuFileError("Cannot write the file " + path + ": " + reason + ".");
}

}  // namespace

std::optional<std::string> ReadOwnedFile(const std::string& path) {
  std::error_code missing;
  // Only a clean "does not exist" gives nothing. If the existence check itself fails, reading goes
  // ahead, so the failure is reported rather than taken for absence.
  if (!fs::exists(path, missing) && !missing) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The stream iterators read the buffer without touching the stream's state, so !file catches an
  // open that failed.
  if (!file || file.bad())
    throw EMenuFileError("Cannot read the file " + path + ": " + std::strerror(errno) + ".");
  return text;
}

void WriteOwnedFile(const std::string& path, const std::string& content, TOwnedMode wanted) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  // Executable gives 0755. AsItIs keeps an existing file's permission bits, with the file-type
  // bits masked off, so 0600 stays 0600. Regular, or a file that is new, gets 0644, so Regular
  // also turns an existing 0755 into 0644.
  const mode_t mode = wanted == TOwnedMode::Executable         ? 0755
                      : wanted == TOwnedMode::AsItIs && exists ? info.st_mode & 07777
                                                               : 0644;
  // A file whose permissions differ but whose content is equal is still rewritten in full.
  if (exists && (info.st_mode & 07777) == mode && ReadOwnedFile(path) == content) return;
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) Fail(path, error.message());
  try {
    WriteFileAtomically(path, content);
  } catch (const std::runtime_error& failure) {
    throw EMenuFileError(failure.what());
  }
  // Permissions are set after the write, on the file that the atomic write left at path.
  if (::chmod(path.c_str(), mode) != 0) Fail(path, std::strerror(errno));
}

void RemoveOwnedFile(const std::string& path, const std::string& base_folder) {
  std::error_code error;
  fs::remove(path, error);
  if (error) throw EMenuFileError("Cannot remove the file " + path + ": " + error.message() + ".");
  const fs::path base = fs::path(base_folder).lexically_normal();
  // The climb stops at base, at a path with nothing under its root, or at a folder outside base.
  // For base/a/b/f it tries base/a/b and then base/a.
  for (fs::path folder = fs::path(path).parent_path().lexically_normal();
       folder != base && folder.has_relative_path() && folder.string().starts_with(base.string());
       folder = folder.parent_path()) {
    // remove() takes only an empty folder; one that holds anything else ends the climb.
    if (!fs::remove(folder, error)) break;
  }
}
