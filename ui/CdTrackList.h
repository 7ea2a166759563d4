#pragma once
// What the main window lists in CD mode: the drive that mode "r"'s argument names and one
// row per track of its disc.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/Bass.h"

// The CD drive of this run in the audio layer's numbering, -1 after a failed search. It
// starts at 0 and is only used while the main window is in CD mode.
extern std::int32_t CDDrive;

// The drive number the argument names, -1 for none. A drive letter counts by its first
// character (d, D: and d:\ all name D); a CD device or image path becomes a drive of its
// own first, so the search finds it by its letter.
std::int32_t FindCDDrive(const std::string& argument);

// "mm:ss" of a track length in bytes of 44.1 kHz 16-bit stereo, "00:00(data)" for
// (DWORD)-1.
std::string CDTrackLengthText(DWORD length);

// One track as a list row: caption "Track 01", the length text, the 0-based track number.
struct TCDTrackRow {
  std::string Caption;
  std::string Length;
  std::string Track;
};
// The rows of the disc in a drive; none when the drive has no readable disc.
std::vector<TCDTrackRow> CDTrackRows(std::int32_t drive);
