#pragma once
// A flat JSON object writer for the probe tools that the end-to-end tests read.
#include <cstdio>
#include <string>
#include <string_view>

class TProbeJson {
 public:
  TProbeJson& Raw(std::string_view key, const std::string& json) {
    text_ += (text_.empty() ? "{" : ", ") + Quoted(key) + ": " + json;
    return *this;
  }
  TProbeJson& Text(std::string_view key, std::string_view value) { return Raw(key, Quoted(value)); }
  TProbeJson& Num(std::string_view key, double value) {
    char number[32];
    std::snprintf(number, sizeof number, "%.9g", value);
    return Raw(key, number);
  }
  TProbeJson& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  TProbeJson& Object(std::string_view key, const TProbeJson& value) {
    return Raw(key, value.Json());
  }
  std::string Json() const { return text_.empty() ? "{}" : text_ + "}"; }

  // A JSON string; texts are UTF-8 already, so only quotes, backslashes and control
  // characters need escapes.
  static std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
        out += escape;
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

 private:
  std::string text_;
};
