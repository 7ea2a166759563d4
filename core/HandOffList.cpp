#include "core/HandOffList.h"

#include <fstream>
#include <iterator>

#include "core/Text.h"

bool ReadHandOffList(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return false;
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
