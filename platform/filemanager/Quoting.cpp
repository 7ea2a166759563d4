/*
 * Four independent escapers, each copying the word byte by byte and replacing the characters that
 * are special in one format.
 */
#include "platform/filemanager/Quoting.h"

std::string ShellQuote(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    // This closes the quote, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string DesktopExecQuote(std::string_view word) {
  std::string out = "\"";
  for (const char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // The percent sign is doubled, not backslashed, so 50%$ becomes "50%%\$".
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// Control characters other than these three pass through unchanged.
std::string KeyFileValue(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Single quotes pass through, which is enough for element text.
std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
