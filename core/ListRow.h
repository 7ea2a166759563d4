#pragma once
// One row of the main window's list, the batch's only store. The window shows the caption
// and sub-item 0; sub-items 1 to 6 have no column. The conversion reads the caption and
// sub-items 1 to 6, the tag editor rewrites the caption and sub-items 2 to 6, and the
// Convert command compares the image index with the target. The sub-item numbers below are
// the one place where that layout is written down.
#include <array>
#include <cstddef>
#include <string>

namespace SubItem {
inline constexpr std::size_t Duration = 0;  // column "Duration"
inline constexpr std::size_t Path = 1;      // source path, or a CD track's 0-based number
inline constexpr std::size_t Album = 2;
inline constexpr std::size_t Artist = 3;
inline constexpr std::size_t Comment = 4;
inline constexpr std::size_t Genre = 5;  // a genre name, or a number as text
inline constexpr std::size_t Year = 6;
inline constexpr std::size_t Count = 7;
}  // namespace SubItem

// The picture of a CD track row; file rows show their TAudioFormat value (0 to 3).
inline constexpr int CDTrackImage = 4;

struct TListRow {
  std::string Caption;  // column "Music Title": the title
  std::array<std::string, SubItem::Count> SubItems;
  int ImageIndex = 0;

  std::string& Duration() { return SubItems[SubItem::Duration]; }
  std::string& Path() { return SubItems[SubItem::Path]; }
  std::string& Album() { return SubItems[SubItem::Album]; }
  std::string& Artist() { return SubItems[SubItem::Artist]; }
  std::string& Comment() { return SubItems[SubItem::Comment]; }
  std::string& Genre() { return SubItems[SubItem::Genre]; }
  std::string& Year() { return SubItems[SubItem::Year]; }
  const std::string& Duration() const { return SubItems[SubItem::Duration]; }
  const std::string& Path() const { return SubItems[SubItem::Path]; }
  const std::string& Album() const { return SubItems[SubItem::Album]; }
  const std::string& Artist() const { return SubItems[SubItem::Artist]; }
  const std::string& Comment() const { return SubItems[SubItem::Comment]; }
  const std::string& Genre() const { return SubItems[SubItem::Genre]; }
  const std::string& Year() const { return SubItems[SubItem::Year]; }
};

// The Duration column text of a source: whole minutes and the seconds of the fraction,
// both truncated, as "%.2d : %.2d" (3.5 gives "03 : 30"). A duration that is not a number
// or lies past the range of the counter shows "00 : 00", like an unknown one.
std::string DurationText(float minutes);
