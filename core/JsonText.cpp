#include "core/JsonText.h"

#include <cstdio>

#include "core/Text.h"

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++at;
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++at;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++at;
    } else {
      char32_t code_point = 0;
      const std::size_t length = DecodeUtf8(text, at, code_point);
      if (length == 0) {
        AppendUtf8(out, U'\uFFFD');
        ++at;
      } else {
        out.append(text.substr(at, length));
        at += length;
      }
    }
  }
  return out + "\"";
}
