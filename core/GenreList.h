#pragma once
// The genre names the tag editor offers, in ID3v1 genre-number order: a name's position
// is the number written into MP3 outputs. Two names are spelled as users expect
// ("Folk/Rock", "Progressive Rock") rather than as the ID3v1 reader's table has them.
#include <array>
#include <cstdint>
#include <string_view>

extern const std::array<const char*, 116> GenreList;

// The position of the first name equal to `name` regardless of letter case; 12 ("Other")
// when none matches. Blanks are not trimmed.
std::int32_t GenreNumber(std::string_view name);
