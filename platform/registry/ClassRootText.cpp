/*
 * Reads and writes the class root's text form. ParseClassRootText walks the text line by line: a
 * bracketed line opens or reopens a key, and each following name=value line is stored into that
 * key. FormatClassRootText writes keys back in the same form, using the Quote/Unquote and
 * ParseValue/FormatValue pairs, which mirror each other for strings, dword numbers and hex byte
 * lists. Any malformed line ends the parse with an EClassRootError that names the file and the
 * 1-based line number.
 */
#include "platform/registry/ClassRootText.h"

#include <algorithm>
#include <cstdio>

#include "core/Text.h"

namespace {

// Marked noreturn, so each check in the parser can call it as a plain statement and stop there.
[[noreturn]] void Damaged(const std::string& where, int line) {
  throw EClassRootError("The class root file " + where + " is damaged at line " +
                        std::to_string(line) + ".");
}

// The newline and carriage-return escapes are required, because the parser splits lines before it
// unquotes; the five escapes written are exactly the five Unquote reads back.
std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        quoted += c;
    }
  }
  return quoted + '"';
}

// Reads a quoted text at text[at]; moves at past the closing quote. False when malformed.
bool Unquote(std::string_view text, std::size_t& at, std::string& out) {
  if (at >= text.size() || text[at] != '"') return false;
  out.clear();
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      ++at;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character, or followed by anything but the five escape letters, is
    // malformed.
    if (++at == text.size()) return false;
    switch (text[at]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return false;
    }
  }
  // Running off the end without a closing quote is malformed.
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly eight hex digits are required, so "dword:2a" is refused; eight digits always fit 32
// bits, and "0000002a" gives 42.
bool ParseNumber(std::string_view digits, std::uint32_t& number) {
  if (digits.size() != 8) return false;
  number = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    number = number << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

bool ParseBytes(std::string_view list, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (list.empty()) return true;
  // Each byte takes three characters, two digits and a comma. For "01,ff" (size 5), at 0 reads 01
  // and finds the comma, and at 3 reads ff with exactly 2 left, which returns true. A trailing
  // comma in "01," leaves 0 characters at 3, which fails.
  for (std::size_t at = 0;; at += 3) {
    // This cannot underflow: reaching the next step needed at least three characters left, so at
    // never passes the size.
    if (list.size() - at < 2) return false;
    const int high = HexDigit(list[at]), low = HexDigit(list[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    if (list.size() - at == 2) return true;
    if (list[at + 2] != ',') return false;
  }
}

bool ParseValue(std::string_view text, TClassValue& value) {
  constexpr std::string_view number_prefix = "dword:", bytes_prefix = "hex:";
  if (text.starts_with('"')) {
    std::size_t at = 0;
    value = TClassValue{};
    // The closing quote must end the text; anything after it is damage.
    return Unquote(text, at, value.Text) && at == text.size();
  }
  if (text.starts_with(number_prefix)) {
    // Resetting first clears the fields of any earlier kind, which matters because operator==
    // compares every field.
    value = TClassValue{};
    value.Kind = TClassValueKind::Number;
    return ParseNumber(text.substr(number_prefix.size()), value.Number);
  }
  if (text.starts_with(bytes_prefix)) {
    value = TClassValue{};
    value.Kind = TClassValueKind::Binary;
    return ParseBytes(text.substr(bytes_prefix.size()), value.Bytes);
  }
  return false;
}

std::string FormatValue(const TClassValue& value) {
  switch (value.Kind) {
    case TClassValueKind::String:
      return Quote(value.Text);
    case TClassValueKind::Number: {
      char digits[9];
      // Writes lowercase hex, while HexDigit also accepts uppercase.
      std::snprintf(digits, sizeof digits, "%08x", value.Number);
      return std::string("dword:") + digits;
    }
    case TClassValueKind::Binary: {
      std::string text = "hex:";
      for (std::size_t i = 0; i < value.Bytes.size(); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", value.Bytes[i]);
        text += (i ? "," : "") + std::string(digits);
      }
      return text;
    }
  }
  return {};
}

}  // namespace

bool TNameLess::operator()(const std::string& a, const std::string& b) const {
  return LowerAscii(a) < LowerAscii(b);
}

bool IsValidKeyName(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.back() == '\\') return false;
  if (name.find("\\\\") != std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The unsigned cast lets UTF-8 bytes above 127 pass instead of being read as negative control
    // characters.
    return static_cast<unsigned char>(c) < 32 || c == 127 || c == ']';
  });
}

TClassKeys ParseClassRootText(std::string_view text, const std::string& where) {
  TClassKeys keys;
  TClassKeyData* current = nullptr;
  int number = 0;
  while (!text.empty()) {
    // On a last line without a newline, find gives npos, and min turns it into the text's size.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank and ';' lines are skipped but still counted, so reported line numbers match the file.
    if (line.empty() || line.starts_with(';')) continue;
    if (line.starts_with('[')) {
      if (!line.ends_with(']')) Damaged(where, number);
      // A lone "[" fails the check above, and "[]" yields an empty name that IsValidKeyName
      // refuses.
      const std::string name(line.substr(1, line.size() - 2));
      if (!IsValidKeyName(name)) Damaged(where, number);
      // try_emplace keeps an existing key, so a repeated section, in any letter case, adds to the
      // first one and keeps its first spelling.
      current = &keys.try_emplace(name, TClassKeyData{name, {}}).first->second;
      continue;
    }
    if (!current) Damaged(where, number);
    std::string value_name;
    std::size_t at = 0;
    // "@" stores the default value under the empty name; a quoted empty name is refused, so the
    // two cannot collide.
    if (line.starts_with('@')) {
      at = 1;
    } else if (!Unquote(line, at, value_name) || value_name.empty()) {
      Damaged(where, number);
    }
    TClassValue value;
    // No spaces are allowed around '='.
    if (at >= line.size() || line[at] != '=' || !ParseValue(line.substr(at + 1), value))
      Damaged(where, number);
    // A repeated value name overwrites the earlier value but keeps the earlier spelling as the map
    // key.
    current->Values[value_name] = std::move(value);
  }
  return keys;
}

std::string FormatClassRootText(const TClassKeys& keys) {
  std::string text = "; Sonivert 2003 class root: file types and their menu handlers.\n";
  // Keys and values come out in case-insensitive name order, not file order, with the empty value
  // name written as "@".
  for (const auto& [_, key] : keys) {
    text += "\n[" + key.Name + "]\n";
    for (const auto& [name, value] : key.Values)
      text += (name.empty() ? std::string("@") : Quote(name)) + "=" + FormatValue(value) + "\n";
  }
  return text;
}
