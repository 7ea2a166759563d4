#pragma once
#include <string>
#include <string_view>

// The audio item record: one source on its way through a conversion. A value; every
// writer receives its own copy.
struct TAInfo {
  std::string Path;    // full path, or the 0-based track number of a CD track
  float Duration = 0;  // minutes; shown by the list only
  std::string Title;   // each text at most MaxTextLength characters
  std::string Album;
  std::string Artist;
  std::string Comment;
  std::string Genre;
  std::string Year;
};

inline constexpr std::size_t MaxTextLength = 250;

// A text as stored into a TAInfo: its first 250 characters.
std::string LimitText(std::string_view text);
