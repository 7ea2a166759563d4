/*
 * Checks that GenreList copies the first ID3v1 genre names, except two spellings that differ, and
 * that GenreNumber finds a whole name in any case. Anything else gives 12, the number of "Other".
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GenreList.h"
#include "readers/ID3v1.h"

TEST(GenreList, NamesAreTheFirst116ID3v1GenresWithTwoSpellingsMended) {
  for (std::size_t k = 0; k < GenreList.size(); ++k) {
    // Entries 81 and 92 are spelled differently from the ID3v1 table and are checked on their own
    // below.
    if (k == 81 || k == 92) continue;
    EXPECT_STREQ(GenreList[k], ID3v1Genres[k]) << k;
  }
  EXPECT_STREQ(GenreList[81], "Folk/Rock");
  EXPECT_STREQ(ID3v1Genres[81], "Folk-Rock");
  EXPECT_STREQ(GenreList[92], "Progressive Rock");
  EXPECT_STREQ(ID3v1Genres[92], "Progessive Rock");
  EXPECT_STREQ(ID3v1Genres[147], "Synthpop");
}

TEST(GenreList, GenreNumberMatchesWholeNamesRegardlessOfCase) {
  // The old spelling "Folk-Rock", the empty text, extra spaces and a bare prefix all fall back to
  // 12.
  const std::pair<const char*, int> cases[] = {
      {"Blues", 0},  {"Fast Fusion", 84}, {"Bebob", 85},     {"Folklore", 115},
      {"rock", 17},  {"ROCK", 17},        {"folk/rock", 81}, {"progressive rock", 92},
      {"Other", 12}, {"Goa", 12},         {"Folk-Rock", 12}, {"", 12},
      {" Rock", 12}, {"Rock ", 12},       {"Roc", 12},       {"Rock & Roll", 78},
      {"R&B", 14}};
  for (const auto& [name, number] : cases)
    EXPECT_EQ(GenreNumber(name), number) << '"' << name << '"';
}
