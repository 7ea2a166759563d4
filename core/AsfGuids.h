#pragma once
// The identifiers of the ASF objects that the WMA reader reads and the WMA encoder writes,
// as their 16 bytes stand in the file.
#include <array>
#include <cstdint>
#include <string_view>

using TAsfGuid = std::array<std::uint8_t, 16>;

namespace asf_guid_detail {
constexpr std::uint8_t HexValue(char c) {
  return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}
constexpr std::uint8_t HexByte(std::string_view text, std::size_t at) {
  return static_cast<std::uint8_t>(HexValue(text[at]) << 4 | HexValue(text[at + 1]));
}
}  // namespace asf_guid_detail

// An identifier given in its usual text form (upper-case hex): the first three groups are
// stored little-endian, the last two in order.
constexpr TAsfGuid AsfGuidOf(std::string_view text) {
  using asf_guid_detail::HexByte;
  return {HexByte(text, 6),  HexByte(text, 4),  HexByte(text, 2),  HexByte(text, 0),
          HexByte(text, 11), HexByte(text, 9),  HexByte(text, 16), HexByte(text, 14),
          HexByte(text, 19), HexByte(text, 21), HexByte(text, 24), HexByte(text, 26),
          HexByte(text, 28), HexByte(text, 30), HexByte(text, 32), HexByte(text, 34)};
}

inline constexpr TAsfGuid AsfHeaderObject = AsfGuidOf("75B22630-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr TAsfGuid AsfFileProperties = AsfGuidOf("8CABDCA1-A947-11CF-8EE4-00C00C205365");
inline constexpr TAsfGuid AsfStreamProperties = AsfGuidOf("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
inline constexpr TAsfGuid AsfContentDescription = AsfGuidOf("75B22633-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr TAsfGuid AsfExtendedContentDescription =
    AsfGuidOf("D2D0A440-E307-11D2-97F0-00A0C95EA850");
