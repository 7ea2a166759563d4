#pragma once
// The files the menu registration owns in the user's folders: written only when their
// content differs (so a second registration leaves them exactly as they are), removed with
// the folders that removal leaves empty.
#include <optional>
#include <stdexcept>
#include <string>

// A file of the menu that could not be written or read; the text names it and the reason.
class EMenuFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The permissions a written file gets: 0644, 0755, or those it already has (0644 when new).
enum class TOwnedMode { Regular, Executable, AsItIs };

// Creates the folders above path, then replaces the file atomically unless it already holds
// content with the wanted permissions.
void WriteOwnedFile(const std::string& path, const std::string& content, TOwnedMode mode);
// The whole file, or nothing when it does not exist; EMenuFileError when it cannot be read.
std::optional<std::string> ReadOwnedFile(const std::string& path);
// Removes the file, then every folder above it that is left empty, up to but without
// base_folder.
void RemoveOwnedFile(const std::string& path, const std::string& base_folder);
