/*
 * Builds one flat JSON object as a string: each chained call appends a quoted key and an
 * already-encoded value in call order, repeated keys included, and Json closes the object, giving
 * {} when nothing was added.
 */
#pragma once
// A flat JSON object writer for the probe tools that the end-to-end tests read.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/JsonText.h"

class TProbeJson {
 public:
  TProbeJson& Raw(std::string_view key, const std::string& json) {
    text_ += (text_.empty() ? "{" : ", ") + Quoted(key) + ": " + json;
    return *this;
  }
  TProbeJson& Text(std::string_view key, std::string_view value) { return Raw(key, Quoted(value)); }
  TProbeJson& Num(std::string_view key, double value) {
    char number[32];
    // %.9g keeps nine significant digits without exponent for ordinary values, so 44100 prints as
    // 44100 and 1.5 as 1.5.
    std::snprintf(number, sizeof number, "%.9g", value);
    return Raw(key, number);
  }
  TProbeJson& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  TProbeJson& Object(std::string_view key, const TProbeJson& value) {
    return Raw(key, value.Json());
  }
  std::string Json() const { return text_.empty() ? "{}" : text_ + "}"; }

  static std::string Quoted(std::string_view text) { return JsonQuoted(text); }

 private:
  std::string text_;
};
