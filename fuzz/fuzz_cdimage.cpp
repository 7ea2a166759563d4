// The audio layer's CD drives over an image: a cue sheet (or, when the input starts with
// "CD_DA" or "//", a cdrdao table of contents) beside a small .bin of tone sectors, added as
// a drive, listed, and every track opened and read to its end.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Bass.h"

namespace {

constexpr std::size_t SectorBytes = 2352;
constexpr std::size_t BinSectors = 40;

// A folder with the .bin that the seeds name; made once per fuzzing process.
std::string ImageFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/sonivert-fuzz-cd-XXXXXX";
    const std::string made = mkdtemp(name) ? name : "/tmp";
    std::ofstream bin(made + "/disc.bin", std::ios::binary);
    for (std::size_t i = 0; i < BinSectors * SectorBytes / 2; ++i) {
      const auto sample = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
      bin.put(static_cast<char>(sample & 0xFF)).put(static_cast<char>(sample >> 8));
    }
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool toc = text.starts_with("CD_DA") || text.starts_with("//");
  // One name per kind: the drive table keeps each path once, and each call reopens it.
  const std::string path = ImageFolder() + (toc ? "/disc.toc" : "/disc.cue");
  {
    std::ofstream sheet(path, std::ios::binary | std::ios::trunc);
    sheet.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const int drive = BASS_CD_AddDrive(path.c_str());
  if (drive < 0) return 0;
  (void)BASS_CD_GetDriveLetter(static_cast<DWORD>(drive));
  const int tracks = BASS_CD_GetTracks(static_cast<DWORD>(drive));
  std::vector<char> buffer(SectorBytes * 4);
  for (int t = 0; t < tracks && t < 100; ++t) {
    (void)BASS_CD_GetTrackLength(static_cast<DWORD>(drive), static_cast<DWORD>(t));
    const HSTREAM stream = BASS_CD_StreamCreate(static_cast<DWORD>(drive), static_cast<DWORD>(t),
                                                BASS_STREAM_DECODE | BASS_CD_FREEOLD);
    if (!stream) continue;
    (void)BASS_StreamGetLength(stream);
    // The cap only guards the fuzzer: no track of this image is longer than the .bin.
    for (int chunks = 0; chunks < 10000; ++chunks)
      if (BASS_ChannelGetData(stream, buffer.data(), static_cast<DWORD>(buffer.size())) < 0) break;
    BASS_StreamFree(stream);
  }
  return 0;
}
