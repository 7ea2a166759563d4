#include <gtest/gtest.h>

#include "app/AudioFormat.h"

TEST(AudioFormatOf, ClassifiesByExtension) {
  EXPECT_EQ(AudioFormatOf("/music/song.MP3"), TAudioFormat::MP3);
}
