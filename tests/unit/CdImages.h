#pragma once
// CD images made in the tests: raw 2352-byte sectors of sox tones (a different pitch per
// track) with a cue sheet or a cdrdao table of contents, so no drive is needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

inline constexpr std::size_t SectorBytes = 2352;

// Sectors of a stereo 16-bit little-endian tone, as they lie on an audio CD.
inline std::string ToneSectors(const TempDir& dir, std::size_t sectors, int frequency) {
  const std::string path = dir.File("tone.raw");
  const std::string command = "sox -r 44100 -c 2 -n -b 16 -e signed -L -t raw " + path + " synth " +
                              std::to_string(sectors * SectorBytes / 4) + "s sine " +
                              std::to_string(frequency) + " vol 0.5";
  EXPECT_TRUE(RunTool(command)) << command;
  std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.size(), sectors * SectorBytes);
  return bytes;
}

inline std::string Msf(std::size_t sector) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(sector / 4500),
                unsigned(sector / 75 % 60), unsigned(sector % 75));
  return text;
}

struct TTrack {
  std::size_t sectors;
  bool audio = true;
};

// One disc image: the bytes of each track, and the drive the layer made of it.
struct TImage {
  std::vector<std::string> tracks;
  std::string path;
};

// A .bin of the tracks one after the other, described by a cue sheet (kind "cue") or a
// cdrdao table of contents (kind "toc"). libcdio finds the .bin of a cue sheet by the
// sheet's own name, and a table of contents' file from the current folder.
inline TImage MakeImage(const TempDir& dir, const std::string& kind,
                        const std::vector<TTrack>& layout) {
  TImage image;
  std::string bin, description = kind == "toc" ? "CD_DA\n" : "FILE \"disc.bin\" BINARY\n";
  for (std::size_t t = 0; t < layout.size(); ++t) {
    const std::size_t start = bin.size() / SectorBytes;
    const std::string bytes = layout[t].audio ? ToneSectors(dir, layout[t].sectors, 300 + 150 * t)
                                              : std::string(layout[t].sectors * SectorBytes, 'D');
    if (kind == "toc")
      description += "TRACK AUDIO\nFILE \"" + dir.File("disc.bin") + "\" " + Msf(start) + " " +
                     Msf(layout[t].sectors) + "\n";
    else
      description += "  TRACK " + std::string(t < 9 ? "0" : "") + std::to_string(t + 1) +
                     (layout[t].audio ? " AUDIO\n" : " MODE1/2352\n") + "    INDEX 01 " +
                     Msf(start) + "\n";
    bin += bytes;
    image.tracks.push_back(bytes);
  }
  WriteFile(dir.File("disc.bin"), bin);
  image.path = dir.File("disc." + kind);
  WriteFile(image.path, description);
  return image;
}
