/*
 * Turns the menu program's arguments into a request and the request into hand-off text.
 * ParseMenuRequest reads the mode and the target, then passes each file through LocalPathOf.
 * LocalPathOf accepts absolute paths, names relative to the current folder, and local file URIs
 * with percent escapes decoded.
 */
#include "platform/filemanager/MenuRequest.h"

#include "core/AudioFormat.h"
#include "core/Text.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The scheme of a URI ("file", "sftp"...), or empty when the text is no URI.
std::string_view SchemeOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The first character must be a letter, and later ones may also be digits, '+', '-' or '.'. So
    // "a b:/x" is no URI.
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
      return {};
  }
  // "name:rest" is a file name that happens to hold a colon; a URI goes on with "/".
  if (colon + 1 >= text.size() || text[colon + 1] != '/') return {};
  return text.substr(0, colon);
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two more characters: for "ab%4", at index 2 only two remain, so the text is
    // refused.
    if (text.size() - i < 3) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2*16+15 = 47, a slash.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> LocalPathOf(std::string_view argument,
                                       const std::string& current_folder) {
  std::string path;
  const std::string_view scheme = SchemeOf(argument);
  if (!scheme.empty()) {
    if (LowerAscii(std::string(scheme)) != "file") return std::nullopt;
    std::string_view rest = argument.substr(scheme.size() + 1);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      const std::size_t slash = rest.find('/');
      if (slash == std::string_view::npos) return std::nullopt;
      const std::string host = LowerAscii(std::string(rest.substr(0, slash)));
      if (!host.empty() && host != "localhost") return std::nullopt;
      rest.remove_prefix(slash);
    }
    std::optional<std::string> decoded = PercentDecoded(rest);
    if (!decoded) return std::nullopt;
    path = std::move(*decoded);
  } else if (!argument.empty() && argument.front() == '/') {
    path = argument;
  } else if (!argument.empty()) {
    // Folder "/home/u" and "a.wav" give "/home/u/a.wav"; a folder ending in '/' gets no second
    // slash.
    path = current_folder + (current_folder.ends_with('/') ? "" : "/") + std::string(argument);
  }
  // Refusing line breaks and zero bytes keeps each file on one line of HandOffListText.
  if (path.empty() || path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    return std::nullopt;
  return path;
}

std::optional<TMenuRequest> ParseMenuRequest(const std::vector<std::string>& arguments,
                                             const std::string& current_folder,
                                             std::string& error) {
  TMenuRequest request;
  // The mode is matched case-insensitively. No arguments give the usage text.
  const std::string mode = arguments.empty() ? "" : LowerAscii(arguments[0]);
  if (mode != "c" && mode != "a" && mode != "o") {
    error = "Usage: sonivert-menu c WAV|MP3|WMA|OGG FILE... | a [FILE...] | o";
    return std::nullopt;
  }
  request.Mode = mode[0];
  std::size_t next = 1;
  if (request.Mode == 'c') {
    const std::string target = arguments.size() > 1 ? UpperAscii(arguments[1]) : "";
    if (FormatNamed(target) == TAudioFormat::Unknown) {
      error = "Convert needs a target: WAV, MP3, WMA or OGG.";
      return std::nullopt;
    }
    request.Target = target;
    next = 2;
  }
  if (request.Mode == 'o') return request;
  for (; next < arguments.size(); ++next) {
    std::optional<std::string> path = LocalPathOf(arguments[next], current_folder);
    if (!path) {
      error = "Sonivert 2003 works on local files only; this is not one: " + arguments[next];
      return std::nullopt;
    }
    request.Files.push_back(std::move(*path));
  }
  // Mode 'a' may have no files; only convert needs one.
  if (request.Mode == 'c' && request.Files.empty()) {
    error = "No files to convert were given.";
    return std::nullopt;
  }
  return request;
}

std::string HandOffListText(const TMenuRequest& request) {
  // With no target, "NA" is written. "c MP3 /tmp/a.wav" gives "DestFormat=MP3\r\n/tmp/a.wav\r\n".
  std::string text = "DestFormat=" + (request.Target.empty() ? std::string("NA") : request.Target);
  text += "\r\n";
  for (const std::string& file : request.Files) text += file + "\r\n";
  return text;
}
