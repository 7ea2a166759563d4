/*
 * Byte-level helpers for UTF-8 text: trimming, counting and cutting by code point, ASCII case
 * changes, and conversion between UTF-8, ISO-8859-1 and little-endian UTF-16. DecodeUtf8 is the
 * one strict decoder; Utf8ToLatin1 and Utf8ToUtf16Le step through text with it. AppendUtf8 is the
 * encoder behind Latin1ToUtf8 and Utf16LeToUtf8.
 */
#include "core/Text.h"

#include <cstdint>

namespace {
// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so trimming never cuts into a
// character.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string TrimControl(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsControlOrBlank(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && IsControlOrBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string TrimRightControl(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsControlOrBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t chars = 0;
  // Counts the bytes that are not 10xxxxxx continuation bytes; a stray malformed byte therefore
  // counts as one character.
  for (char c : text) chars += IsContinuation(c) ? 0 : 1;
  return chars;
}

std::string Utf8Prefix(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Cuts before the lead byte of character max_chars + 1, so "héllo" with 2 gives "hé", three
    // bytes.
    if (chars == max_chars) return std::string(text.substr(0, i));
    ++chars;
  }
  return std::string(text);
}

std::string Utf8PrefixBytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t end = max_bytes;
  while (end > 0 && IsContinuation(text[end])) --end;
  return std::string(text.substr(0, end));
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Each byte is its own code point from U+0000 to U+00FF: 0xE9 becomes the two bytes C3 A9.
  for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code_point) {
  // at must be an index inside text.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Lone continuation bytes, C0, C1 and F5 to FF are never lead bytes.
    return 0;
  }
  if (text.size() - at < length) return 0;
  // Keeps the lead byte's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    if (k == 1 ? (byte < low || byte > high) : !IsContinuation(text[at + k])) return 0;
    value = value << 6 | (byte & 0x3F);
  }
  code_point = value;
  return length;
}

std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, i, cp);
    out += (length > 0 && cp <= 0xFF) ? static_cast<char>(cp) : '?';
    // A malformed byte is skipped alone and gives one "?", and decoding resumes at the next byte.
    i += length > 0 ? length : 1;
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  auto put_unit = [&out](char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0xFFFD;
    const std::size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) cp = 0xFFFD;
    i += length > 0 ? length : 1;
    if (cp >= 0x10000) {
      // Code points past U+FFFF become a surrogate pair: U+1F600 gives 0xF600 after the
      // subtraction, so D83D then DE00.
      put_unit(0xD800 + ((cp - 0x10000) >> 10));
      put_unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put_unit(cp);
    }
  }
  return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [&](std::size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t unit = unit_at(k);
    if (unit == 0) break;
    // A high surrogate joins only with a following low one; otherwise it reaches AppendUtf8 alone
    // and becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units) {
      const char16_t low = unit_at(k + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}
