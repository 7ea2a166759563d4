#pragma once
// The folder history "hist.dat": the target format, the location choice and the last five
// folders chosen for the results, in one 1288-byte little-endian record without header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t HistoryRecordSize = 1288;
inline constexpr std::size_t HistorySlotCount = 5;
// A slot is a length byte followed by 255 bytes; a folder longer than that is cut.
inline constexpr std::size_t HistorySlotTextBytes = 255;
inline constexpr const char* HistoryFileName = "hist.dat";

// Location choices: with the original files, in place of them, or in a specified folder.
enum THistoryLocation : std::int32_t {
  LocationDefault = 0,
  LocationReplace = 1,
  LocationSpecify = 2
};

struct THistoryRecord {
  std::int32_t FormatIndex = 0;  // selected target format, 0 WAV to 3 OGG
  std::int32_t Location = 0;     // a THistoryLocation value
  // Oldest folder first; an empty text is an empty slot. UTF-8, at most 255 bytes each.
  std::array<std::string, HistorySlotCount> Folders;
};

using THistoryBytes = std::array<std::uint8_t, HistoryRecordSize>;

THistoryBytes EncodeHistoryRecord(const THistoryRecord& record);
THistoryRecord DecodeHistoryRecord(const THistoryBytes& bytes);

// A folder as a slot holds it: its first 255 bytes, cut on a character boundary.
std::string HistorySlotText(std::string_view folder);

// False when the file does not exist. True when one whole record was read into `record`.
// A file that exists but cannot be read as one whole record raises std::runtime_error
// with the system's reason, and `record` is left as it was.
bool ReadHistoryFile(const std::string& path, THistoryRecord& record);
// Replaces the file by one record. The record goes to a temporary file beside it that is
// renamed over the old one only when it is whole, so a failed write never leaves a cut-off
// history. Raises std::runtime_error with the system's reason.
void WriteHistoryFile(const std::string& path, const THistoryRecord& record);
