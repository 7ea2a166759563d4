/*
 * Turns a drive letter or a CD device or image path into the audio layer's drive number, and
 * builds one list row per track of the disc in that drive. A path is first registered as a drive
 * with BASS_CD_AddDrive and is then found by its letter like any other drive.
 */
#include "ui/CdTrackList.h"

#include <cstdio>
#include <filesystem>

#include "core/Text.h"

namespace {

constexpr std::int32_t HighestDrive = 30;

// A path rather than a letter: it has a folder in it, or it names something on disk.
bool IsPath(const std::string& argument) {
  std::error_code error;
  return argument.find('/') != std::string::npos ||
         (argument.size() > 1 && std::filesystem::exists(argument, error));
}

}  // namespace

std::int32_t CDDrive = 0;

std::int32_t FindCDDrive(const std::string& argument) {
  if (argument.empty()) return -1;
  // The first character, upper-cased, is the letter, unless the argument is a path, when the added
  // drive's letter replaces it.
  char letter = UpperAscii(argument.substr(0, 1))[0];
  if (IsPath(argument)) {
    const int added = BASS_CD_AddDrive(argument.c_str());
    const int number = added < 0 ? -1 : BASS_CD_GetDriveLetter(added);
    if (number < 0) return -1;
    letter = static_cast<char>('A' + number);
  }
  // A character before A in the character set matches no drive.
  if (letter < 'A') return -1;
  // Drives 0 to 30 are searched; the audio layer numbers letters from 0 for A, so the letter is
  // compared as letter minus 'A'.
  for (std::int32_t drive = 0; drive <= HighestDrive; ++drive)
    if (BASS_CD_GetDriveLetter(drive) == letter - 'A') return drive;
  return -1;
}

std::string CDTrackLengthText(DWORD length) {
  if (length == static_cast<DWORD>(-1)) return "00:00(data)";
  // 176400 bytes make one second: 22050000 bytes give 125 seconds, "02:05".
  const DWORD seconds = length / 176400;
  char text[32];
  std::snprintf(text, sizeof text, "%.2u:%.2u", unsigned(seconds / 60), unsigned(seconds % 60));
  return text;
}

std::vector<TCDTrackRow> CDTrackRows(std::int32_t drive) {
  std::vector<TCDTrackRow> rows;
  // A negative drive, or a failed track count of -1, runs no iteration and gives no rows.
  const int tracks = drive < 0 ? -1 : BASS_CD_GetTracks(drive);
  for (int t = 0; t < tracks; ++t) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "Track %.2d", t + 1);
    rows.push_back(
        {caption, CDTrackLengthText(BASS_CD_GetTrackLength(drive, t)), std::to_string(t)});
  }
  return rows;
}
