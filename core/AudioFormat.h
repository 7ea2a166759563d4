#pragma once
#include <string_view>

// The audio formats in their fixed order: it numbers the format selector, the row
// pictures and the target of a batch. Unknown only comes out of classification.
enum class TAudioFormat { WAV = 0, MP3 = 1, WMA = 2, OGG = 3, Unknown = 4 };

// The kind of a path by its extension; the file itself is never opened.
TAudioFormat AudioFormatOf(std::string_view path);
// ".wav", ".mp3", ".wma", ".ogg"; empty for Unknown.
const char* ExtensionOf(TAudioFormat format);
// "WAV", "MP3", "WMA", "OGG" (the hand-off list's and the menus' target names); "unknown"
// for Unknown.
const char* FormatName(TAudioFormat format);
// The format a target name names, exactly as FormatName writes it; Unknown for any other.
TAudioFormat FormatNamed(std::string_view name);
