#include "core/HandOffList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/HandOffLock.h"
#include "core/Text.h"

namespace {

// The whole content of a regular file; false for a folder or anything else that cannot be
// read to its end.
bool ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool ReadHandOffList(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  const bool read = ReadWholeFile(path, text);
  // Read or not, the menu action that handed the list over may now hand over the next one.
  ReleaseInheritedHandOffLock(path);
  if (!read) return false;
  std::string line;
  bool open_line = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open_line = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open_line = true;
    }
  }
  if (open_line) lines.push_back(line);
  return true;
}

std::string DestFormatValue(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && LowerAscii(line.substr(0, eq)) == "destformat")
      return line.substr(eq + 1);
  }
  return {};
}
