// The audio layer's CD drives, over CD images made here (raw 2352-byte sectors of sox tones
// with a cue sheet or a cdrdao table of contents): drive numbers and letters, track counts
// and lengths, decoded bytes equal to the image's, data tracks, and an unreadable region.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CdImages.h"
#include "platform/audio/Bass.h"

namespace {

// DWORD -1 is what the length and track calls return when they fail.
constexpr DWORD NoLength = static_cast<DWORD>(-1);

// length is the stream's own stated length, bytes is what was decoded, and end_code tells a clean
// end from a read failure.
struct TDecoded {
  QWORD length = 0;
  std::string bytes;
  int end_code = BASS_OK;  // what BASS_ErrorGetCode said when the data stopped
};

TDecoded DecodeTrack(int drive, DWORD track) {
  TDecoded decoded;
  // FREEOLD frees the drive's previous stream first, so repeated decoding on one drive does not
  // leave streams open.
  const HSTREAM stream = BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE | BASS_CD_FREEOLD);
  EXPECT_NE(stream, 0u);
  if (!stream) return decoded;
  decoded.length = BASS_StreamGetLength(stream);
  DWORD rate = 0;
  EXPECT_TRUE(BASS_ChannelGetAttributes(stream, &rate, nullptr, nullptr));
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(BASS_ChannelGetFlags(stream), 0u);  // stereo, 16-bit
  std::vector<char> buffer(10000);              // not a whole number of sectors
  // Reading stops at the first call that returns 0 or -1. The error code then says why: ENDED
  // after a whole track, READ where the image runs short.
  for (std::int32_t n; (n = BASS_ChannelGetData(stream, buffer.data(), buffer.size())) > 0;)
    decoded.bytes.append(buffer.data(), n);
  decoded.end_code = BASS_ErrorGetCode();
  EXPECT_TRUE(BASS_StreamFree(stream));
  return decoded;
}

class CdImage : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(CdImage, TracksHaveTheirCountsLengthsAndExactBytes) {
  TempDir dir;
  // 01:01 and a track one sector long beside an ordinary one.
  const TImage image = MakeImage(dir, GetParam(), {{75 * 61}, {1}, {150}});
  const int drive = BASS_CD_AddDrive(image.path.c_str());
  ASSERT_GE(drive, 0);
  EXPECT_EQ(BASS_CD_GetDriveLetter(drive), 3 + drive);  // D for drive 0
  EXPECT_EQ(BASS_CD_GetTracks(drive), 3);
  for (DWORD t = 0; t < 3; ++t) {
    // A track's length is its sectors times 2352 bytes, the same as the bytes MakeImage wrote for
    // it.
    EXPECT_EQ(BASS_CD_GetTrackLength(drive, t), image.tracks[t].size()) << t;
    const TDecoded decoded = DecodeTrack(drive, t);
    EXPECT_EQ(decoded.length, image.tracks[t].size()) << t;
    EXPECT_TRUE(decoded.bytes == image.tracks[t]) << "track " << t << ": " << decoded.bytes.size();
    EXPECT_EQ(decoded.end_code, BASS_ERROR_ENDED) << t;
  }
  // Tracks are numbered from 0, so track 3 is past the last of three.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 3), NoLength);
  EXPECT_EQ(BASS_CD_StreamCreate(drive, 3, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CDTRACK);
}

INSTANTIATE_TEST_SUITE_P(CueSheetAndTableOfContents, CdImage, testing::Values("cue", "toc"));

TEST(CdDrives, ImagesJoinAfterTheSystemDrivesOnceEach) {
  TempDir dir;
  const TImage image = MakeImage(dir, "cue", {{10}});
  const int drive = BASS_CD_AddDrive(image.path.c_str());
  ASSERT_GE(drive, 0);
  // Reaching the same image through another spelling of its path gives back the same drive instead
  // of adding a new one.
  EXPECT_EQ(BASS_CD_AddDrive((dir.Path() + "/./disc.cue").c_str()), drive);
  EXPECT_EQ(BASS_CD_GetDriveLetter(drive + 1), -1);
  // A missing file or an empty path adds nothing, so drive + 1 still does not exist.
  EXPECT_EQ(BASS_CD_AddDrive(dir.File("missing.cue").c_str()), -1);
  EXPECT_EQ(BASS_CD_AddDrive(""), -1);
  EXPECT_EQ(BASS_CD_GetDriveLetter(drive + 1), -1);
  // Every call on a drive that does not exist fails with BASS_ERROR_DEVICE.
  EXPECT_EQ(BASS_CD_GetTracks(drive + 1), -1);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive + 1, 0), NoLength);
  EXPECT_EQ(BASS_CD_StreamCreate(drive + 1, 0, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

TEST(CdDrives, ADataTrackHasNoLengthAndNoStream) {
  TempDir dir;
  // The third entry is a data track of 90 sectors.
  const TImage image = MakeImage(dir, "cue", {{75}, {80}, {90, false}});
  const int drive = BASS_CD_AddDrive(image.path.c_str());
  ASSERT_GE(drive, 0);
  EXPECT_EQ(BASS_CD_GetTracks(drive), 3);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 1), 80 * SectorBytes);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 2), NoLength);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAUDIO);
  EXPECT_EQ(BASS_CD_StreamCreate(drive, 2, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAUDIO);
  // The audio track just before the data track still decodes byte for byte.
  EXPECT_TRUE(DecodeTrack(drive, 1).bytes == image.tracks[1]);
}

TEST(CdDrives, FreeOldFreesTheDrivesPreviousStream) {
  TempDir dir;
  const TImage image = MakeImage(dir, "cue", {{20}, {20}});
  const int drive = BASS_CD_AddDrive(image.path.c_str());
  // Without FREEOLD, two streams of one drive stay open side by side.
  const HSTREAM first = BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE);
  const HSTREAM kept = BASS_CD_StreamCreate(drive, 1, BASS_STREAM_DECODE);
  ASSERT_NE(first, 0u);
  ASSERT_NE(kept, 0u);
  EXPECT_NE(BASS_StreamGetLength(first), static_cast<QWORD>(-1));  // no FREEOLD: both open
  // FREEOLD frees only the drive's latest stream, kept; first stays valid and is freed below.
  const HSTREAM next = BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE | BASS_CD_FREEOLD);
  ASSERT_NE(next, 0u);
  EXPECT_EQ(BASS_StreamGetLength(kept), static_cast<QWORD>(-1));
  char buffer[64];
  EXPECT_EQ(BASS_ChannelGetData(kept, buffer, sizeof buffer), -1);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_EQ(BASS_ChannelGetData(next, buffer, sizeof buffer), 64);
  EXPECT_TRUE(BASS_StreamFree(first));
  EXPECT_TRUE(BASS_StreamFree(next));
}

TEST(CdDrives, AnUnreadableRegionEndsItsTrackWithAReadError) {
  TempDir dir;
  // Tracks start at sectors 0, 100, 220 and 280.
  const TImage image = MakeImage(dir, "cue", {{100}, {120}, {60}, {50}});
  // The .bin ends 40 sectors into the second track: the rest of the disc cannot be read.
  const std::string bin = ReadFile(dir.File("disc.bin"));
  WriteFile(dir.File("disc.bin"), bin.substr(0, 140 * SectorBytes));
  const int drive = BASS_CD_AddDrive(image.path.c_str());
  ASSERT_GE(drive, 0);
  EXPECT_EQ(BASS_CD_GetTracks(drive), 4);

  EXPECT_TRUE(DecodeTrack(drive, 0).bytes == image.tracks[0]);

  // The length still comes from the sheet, not from the data present.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 1), 120 * SectorBytes);
  const TDecoded cut = DecodeTrack(drive, 1);
  EXPECT_EQ(cut.length, 120 * SectorBytes);
  EXPECT_EQ(cut.end_code, BASS_ERROR_READ);
  // Only audio that was read comes out, never made-up silence.
  EXPECT_LE(cut.bytes.size(), 40 * SectorBytes);
  EXPECT_TRUE(cut.bytes == image.tracks[1].substr(0, cut.bytes.size()));

  // The third and the last track lie wholly past the end of the disc.
  for (DWORD track : {2, 3}) {
    EXPECT_EQ(BASS_CD_GetTrackLength(drive, track), NoLength);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_READ);
    EXPECT_EQ(BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_READ);
  }
}

// Found by fuzzing: a cue sheet track without an INDEX starts in the lead-in before the
// first sector, where paranoia's reader spent minutes on sectors no image holds.
TEST(CdDrives, ATrackWithoutAnIndexIsAReadErrorNotAHang) {
  TempDir dir;
  const TImage good = MakeImage(dir, "cue", {{40}});
  // The track has no INDEX line, so it has no start inside the image.
  WriteFile(good.path, "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n   PERFORMER 00:00:15\n");
  const int drive = BASS_CD_AddDrive(good.path.c_str());
  ASSERT_GE(drive, 0);
  EXPECT_EQ(BASS_CD_GetTracks(drive), 1);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), NoLength);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_READ);
  EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_READ);
}

TEST(CdDrives, GarbledImagesNeverCrashTheProgram) {
  TempDir dir;
  const TImage good = MakeImage(dir, "cue", {{30}, {30}});
  const std::string cue = ReadFile(good.path);
  // A fixed seed gives the same garbled images on every run.
  std::mt19937 random(11);
  std::vector<std::pair<std::string, std::string>> images = {
      {"cut.cue", cue.substr(0, cue.size() / 2)},
      {"late.cue", "FILE \"late.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 99:59:74\n"},
      {"empty.toc", ""},
      {"noise.nrg", std::string(5000, '\x7f')},
      {"noise.toc", "CD_DA\nTRACK AUDIO\nFILE \"/nonexistent.bin\" 0 00:02:00\n"},
  };
  for (int round = 0; round < 20; ++round) {
    std::string bytes = cue;
    // Each garbled image is the good cue sheet with four random bytes replaced.
    for (int k = 0; k < 4; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
    images.push_back({"garbled" + std::to_string(round) + ".cue", bytes});
  }
  WriteFile(dir.File("late.bin"), std::string(SectorBytes * 4, '\0'));
  for (const auto& [name, bytes] : images) {
    WriteFile(dir.File(name), bytes);
    const std::string base = name.substr(0, name.find('.'));
    // Each .cue gets a copy of disc.bin beside it under its own stem.
    if (name.ends_with(".cue")) WriteFile(dir.File(base + ".bin"), ReadFile(dir.File("disc.bin")));
    const int drive = BASS_CD_AddDrive(dir.File(name).c_str());
    // An image the layer refuses is acceptable; only a crash or too much data fails this test.
    if (drive < 0) continue;
    const int tracks = BASS_CD_GetTracks(drive);
    for (int t = 0; t < tracks; ++t) {
      const DWORD length = BASS_CD_GetTrackLength(drive, t);
      const HSTREAM stream = BASS_CD_StreamCreate(drive, t, BASS_STREAM_DECODE | BASS_CD_FREEOLD);
      if (!stream) continue;
      QWORD decoded = 0;
      char buffer[8192];
      for (std::int32_t n; (n = BASS_ChannelGetData(stream, buffer, sizeof buffer)) > 0;)
        decoded += n;
      // No track may yield more bytes than its stated length. For NoLength the bound becomes the
      // largest DWORD.
      EXPECT_LE(decoded, QWORD(length)) << name << " track " << t;
    }
  }
}
