// What CD mode lists: the drive a mode "r" argument names, and the track rows of its disc.
#include <gtest/gtest.h>

#include "CdImages.h"
#include "ui/CdTrackList.h"

// CDTrackLengthText takes a byte count. One second of CD audio is 44100 stereo 16-bit frames,
// which is 176400 bytes, so 61 seconds show as "01:01". A count one byte short of a second
// truncates to "00:00", and the all-ones DWORD marks a data track.
TEST(CDTrackList, LengthTextsHaveNoBlanksAndMarkDataTracks) {
  EXPECT_EQ(CDTrackLengthText(176400 * 61), "01:01");
  EXPECT_EQ(CDTrackLengthText(176399), "00:00");
  EXPECT_EQ(CDTrackLengthText(176400 * (99 * 60 + 59)), "99:59");
  EXPECT_EQ(CDTrackLengthText(static_cast<DWORD>(-1)), "00:00(data)");
}

TEST(CDTrackList, AnImagePathBecomesADriveFoundByItsLetter) {
  TempDir dir;
  // Three tracks: 61 seconds of audio, ten sectors of audio (under one second), and a 20-sector
  // data track. The lengths expected below follow from these sizes.
  const TImage image = MakeImage(dir, "cue", {{75 * 61}, {10}, {20, false}});
  const std::int32_t drive = FindCDDrive(image.path);
  ASSERT_GE(drive, 0);
  // Looking up the same image a second time gives the same drive number, not a new one.
  EXPECT_EQ(FindCDDrive(image.path), drive);
  // Its letter, in any of the forms a drive letter takes.
  const char letter = static_cast<char>('A' + BASS_CD_GetDriveLetter(drive));
  // The forms are upper case alone, lower case with a colon ('A' + 32 is 'a' in ASCII), and upper
  // case with a colon and a backslash.
  for (const std::string& form :
       {std::string(1, letter), std::string(1, letter + 32) + ":", std::string(1, letter) + ":\\"})
    EXPECT_EQ(FindCDDrive(form), drive) << form;

  const std::vector<TCDTrackRow> rows = CDTrackRows(drive);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Caption, "Track 01");
  EXPECT_EQ(rows[0].Length, "01:01");
  // Track holds the zero-based index, so "Track 03" carries "2".
  EXPECT_EQ(rows[0].Track, "0");
  EXPECT_EQ(rows[1].Caption, "Track 02");
  EXPECT_EQ(rows[1].Length, "00:00");
  EXPECT_EQ(rows[2].Caption, "Track 03");
  EXPECT_EQ(rows[2].Length, "00:00(data)");
  EXPECT_EQ(rows[2].Track, "2");
}

TEST(CDTrackList, TwelveTracksAreNumberedInOrder) {
  TempDir dir;
  const TImage image = MakeImage(dir, "cue", std::vector<TTrack>(12, TTrack{2}));
  const std::vector<TCDTrackRow> rows = CDTrackRows(FindCDDrive(image.path));
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[9].Caption, "Track 10");
  EXPECT_EQ(rows[11].Caption, "Track 12");
  EXPECT_EQ(rows[11].Track, "11");
}

TEST(CDTrackList, WhatNamesNoDriveFindsNone) {
  TempDir dir;
  for (const std::string& argument :
       {std::string(), std::string("5"), std::string("?"), std::string("@"), std::string("Z"),
        dir.File("missing.cue"), dir.Path(), std::string("\xC3\x84")})
    EXPECT_EQ(FindCDDrive(argument), -1) << argument;
  EXPECT_TRUE(CDTrackRows(-1).empty());
}
