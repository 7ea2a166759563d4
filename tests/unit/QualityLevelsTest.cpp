// The quality level table and the texts of the bitrate labels.
#include <gtest/gtest.h>

#include "core/QualityLevels.h"

namespace {

// One expected row per level: the label text, the MP3 and WMA bitrates, the OGG quality and the
// nominal OGG bitrate for that level.
struct LevelRow {
  int level;
  const char* text;
  std::int32_t mp3, wma;
  float ogg;
  std::int32_t nominal_ogg;
};

class QualityLevelTable : public testing::TestWithParam<LevelRow> {};

TEST_P(QualityLevelTable, SetsTheStoredValuesAndKeepsVBRAndTheReservedBytes) {
  const LevelRow& row = GetParam();
  TQualitySettings settings;
  // The record is prefilled with values the level must keep (VBR, Reserved) and with an MP3
  // bitrate it must overwrite.
  settings.VBR = 3;
  settings.Reserved = {1, 2, 3};
  settings.MP3Bitrate = 200;
  ApplyQualityLevel(settings, row.level);
  EXPECT_EQ(settings.Level, row.level);
  EXPECT_EQ(settings.MP3Bitrate, row.mp3);
  EXPECT_EQ(settings.WMABitrate, row.wma);
  EXPECT_EQ(settings.OGGQuality, row.ogg);  // the nearest single to the decimal
  EXPECT_EQ(settings.VBR, 3);
  EXPECT_EQ(settings.Reserved, (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_STREQ(QualityLevels[row.level].Text, row.text);
  EXPECT_EQ(QualityLevels[row.level].NominalOGGBitrate, row.nominal_ogg);
}

// Level 0 takes the MP3 and WMA bitrates of level 6 but the OGG quality and nominal bitrate of
// level 4.
INSTANTIATE_TEST_SUITE_P(EveryLevel, QualityLevelTable,
                         testing::Values(LevelRow{0, "Use Default", 128, 128, 0.4f, 128},
                                         LevelRow{1, "Level 1", 32, 32, 0.1f, 80},
                                         LevelRow{2, "Level 2", 48, 48, 0.2f, 96},
                                         LevelRow{3, "Level 3", 64, 64, 0.3f, 112},
                                         LevelRow{4, "Level 4", 96, 80, 0.4f, 128},
                                         LevelRow{5, "Level 5", 112, 96, 0.5f, 160},
                                         LevelRow{6, "Level 6", 128, 128, 0.6f, 192},
                                         LevelRow{7, "Level 7", 160, 160, 0.7f, 224},
                                         LevelRow{8, "Level 8", 192, 192, 0.8f, 256},
                                         LevelRow{9, "Level 9", 256, 256, 0.9f, 320},
                                         LevelRow{10, "Level 10", 320, 320, 1.0f, 498}));

TEST(QualityLevelTable, LevelZeroIsTheDefaultRecord) {
  TQualitySettings settings;
  settings.Level = 7;
  ApplyQualityLevel(settings, 0);
  // Applying level 0 to a record at level 7 must give the same encoded bytes as a
  // default-constructed record.
  EXPECT_EQ(EncodeQualitySettings(settings), EncodeQualitySettings(TQualitySettings{}));
}

TEST(QualityLevelTable, LabelsHaveTheirExactBlanksAndTheLiteralZeros) {
  // The MP3 and OGG labels have two blanks after the colon and the WMA label has one. The value is
  // followed by 000, so 32 reads 32000 and -5 reads -5000.
  EXPECT_EQ(MP3BitrateText(32), "MP3:  Bitrate 32000bps");
  EXPECT_EQ(WMABitrateText(32), "WMA: Bitrate 32000bps");
  EXPECT_EQ(OGGBitrateText(498), "OGG:  Bitrate 498000bps");
  EXPECT_EQ(MP3BitrateText(-5), "MP3:  Bitrate -5000bps");
}

}  // namespace
