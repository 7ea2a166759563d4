#pragma once
// The class root's file: text a person can read and mend.
//
//   ; comment
//   [audio/mpeg\shellex\ContextMenuHandlers\Sonivert]
//   @="{6F1E93B2-4C07-4A5D-B8E1-27D0C5A9F314}"
//   "Count"=dword:0000002a
//   "Data"=hex:01,ff
//
// One section per key, then its values: "@" names the default value, other names are quoted;
// a string is quoted with \\, \", \n, \r and \t escaped, a number is eight hex digits, binary
// data are hex bytes separated by commas. Anything else is damage, reported with its line.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Any failure of the store: a file it cannot write, a damaged file, a value of the wrong kind.
class EClassRootError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TClassValueKind { String, Number, Binary };

struct TClassValue {
  TClassValueKind Kind = TClassValueKind::String;
  std::string Text;                 // String
  std::uint32_t Number = 0;         // Number
  std::vector<std::uint8_t> Bytes;  // Binary

  static TClassValue String(std::string text) {
    TClassValue value;
    value.Text = std::move(text);
    return value;
  }
  bool operator==(const TClassValue&) const = default;
};

// Names compare without regard to the case of ASCII letters, as registry names do.
struct TNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct TClassKeyData {
  std::string Name;  // as first written
  std::map<std::string, TClassValue, TNameLess> Values;
};

using TClassKeys = std::map<std::string, TClassKeyData, TNameLess>;

// where names the file in the error of a damaged text.
TClassKeys ParseClassRootText(std::string_view text, const std::string& where);
std::string FormatClassRootText(const TClassKeys& keys);

// Whether a key name can be stored: levels separated by single "\", none empty, no control
// characters and no "]" (which would end its section line).
bool IsValidKeyName(std::string_view name);
