/*
 * Splits and rewrites "/"-separated paths, finds the user's and program's folders, and maps audio
 * file extensions to TAudioFormat and back. ExtensionDot is the single rule for where an extension
 * starts; ExtensionPart, ReplaceExtension and AudioFormatOf all go through it, so a change there
 * changes all three. FormatNamed accepts exactly the four names FormatName returns for the known
 * formats.
 */
#include "core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "core/AudioFormat.h"
#include "core/Text.h"

std::size_t ExtensionDot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return dot;
  const std::size_t slash = path.rfind('/');
  // A dot inside a folder name does not count: in "a.b/c" the last dot stands before the last
  // slash, so the file has no extension. A leading dot does count, so "/x/.cfg" has the extension
  // ".cfg".
  if (slash != std::string_view::npos && slash > dot) return std::string_view::npos;
  return dot;
}

std::string ExtensionPart(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ReplaceExtension(std::string_view path, std::string_view ext) {
  // With no extension, substr(0, npos) keeps the whole path and ext is appended: "a.b/c" with
  // ".mp3" gives "a.b/c.mp3".
  return std::string(path.substr(0, ExtensionDot(path))) + std::string(ext);
}

std::string ProgramFolder() {
  std::error_code error;
  std::string folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
  // When the link cannot be read the folder is empty and becomes "/"; the trailing slash lets
  // callers append a file name directly.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string XdgFolder(const char* variable, std::string_view home_fallback) {
  const char* value = std::getenv(variable);
  // A relative or empty setting fails this test, so "music" falls back to home_fallback under the
  // home folder.
  if (value && value[0] == '/') return value;
  return HomeFolder() + "/" + std::string(home_fallback);
}

std::string SafeFileName(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
  }
  return out;
}

TAudioFormat AudioFormatOf(std::string_view path) {
  const std::string ext = ExtensionPart(path);
  if (ext.empty()) return TAudioFormat::Unknown;
  // Control characters and blanks around the extension are dropped and letter case is ignored, so
  // ".MP3 " counts as MP3.
  const std::string key = LowerAscii(TrimControl(ext));
  if (key == ".mp3") return TAudioFormat::MP3;
  if (key == ".wav") return TAudioFormat::WAV;
  if (key == ".wma") return TAudioFormat::WMA;
  if (key == ".ogg") return TAudioFormat::OGG;
  return TAudioFormat::Unknown;
}

const char* FormatName(TAudioFormat format) {
  switch (format) {
    case TAudioFormat::WAV:
      return "WAV";
    case TAudioFormat::MP3:
      return "MP3";
    case TAudioFormat::WMA:
      return "WMA";
    case TAudioFormat::OGG:
      return "OGG";
    case TAudioFormat::Unknown:
      break;
  }
  return "unknown";
}

TAudioFormat FormatNamed(std::string_view name) {
  for (TAudioFormat format :
       {TAudioFormat::WAV, TAudioFormat::MP3, TAudioFormat::WMA, TAudioFormat::OGG})
    if (name == FormatName(format)) return format;
  return TAudioFormat::Unknown;
}

const char* ExtensionOf(TAudioFormat format) {
  switch (format) {
    case TAudioFormat::WAV:
      return ".wav";
    case TAudioFormat::MP3:
      return ".mp3";
    case TAudioFormat::WMA:
      return ".wma";
    case TAudioFormat::OGG:
      return ".ogg";
    case TAudioFormat::Unknown:
      break;
  }
  return "";
}
