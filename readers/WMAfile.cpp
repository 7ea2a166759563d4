#include "readers/WMAfile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "core/AsfGuids.h"
#include "core/Text.h"
#include "readers/FileBytes.h"
#include "readers/FileCursor.h"

namespace {
using TGuid = TAsfGuid;
constexpr TGuid HeaderObject = AsfHeaderObject;
constexpr TGuid FileProperties = AsfFileProperties;
constexpr TGuid StreamProperties = AsfStreamProperties;
constexpr TGuid ContentDescription = AsfContentDescription;
constexpr TGuid ExtendedContentDescription = AsfExtendedContentDescription;

// An object's identifier and 64-bit size.
constexpr std::uint64_t ObjectHeaderSize = 24;
constexpr std::size_t MaxTextChars = 250;
// 250 characters take at most 500 UTF-16 units when every one is a surrogate pair.
constexpr std::size_t MaxTextBytes = 4 * MaxTextChars;
constexpr std::uint16_t TextValueType = 0;
// File properties flag: a broadcast file states no play time.
constexpr std::uint32_t BroadcastFlag = 1;

enum TTagSlot { TitleSlot, ArtistSlot, AlbumSlot, YearSlot, GenreSlot, CommentSlot, SlotCount };

// Extended descriptors taken, by trimmed upper-case name. Besides the "WM/" names, the
// names of the content description's own attributes count too: some writers (the ffmpeg
// muxer among them) store the comment only as a "Description" descriptor.
constexpr std::pair<std::string_view, TTagSlot> DescriptorNames[] = {
    {"WM/TITLE", TitleSlot}, {"WM/AUTHOR", ArtistSlot}, {"WM/ALBUMTITLE", AlbumSlot},
    {"WM/YEAR", YearSlot},   {"WM/GENRE", GenreSlot},   {"WM/DESCRIPTION", CommentSlot},
    {"TITLE", TitleSlot},    {"AUTHOR", ArtistSlot},    {"DESCRIPTION", CommentSlot}};

struct TFileData {
  std::uint64_t file_length = 0;
  std::uint64_t play_duration = 0;  // 100 ns units, preroll included
  std::uint64_t preroll = 0;        // ms
  std::uint32_t flags = 0;
  std::uint32_t max_bitrate = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t byte_rate = 0;
  std::array<std::string, SlotCount> tags;
};

bool IsGuid(const TBytes& bytes, const TGuid& guid) {
  return std::equal(guid.begin(), guid.end(), bytes.begin(), bytes.end());
}

// A UTF-16 text of n bytes: its first 250 characters, the rest of the n bytes skipped.
bool ReadText(TFileCursor& cursor, std::uint16_t n, std::string& text) {
  const std::size_t take = std::min<std::size_t>(n, MaxTextBytes);
  TBytes bytes;
  if (!cursor.Read(take, bytes)) return false;
  cursor.Skip(static_cast<std::uint32_t>(n - take));
  text = Utf8Prefix(Utf16LeToUtf8(BytesText(bytes, 0, take)), MaxTextChars);
  return true;
}

bool ReadFileProperties(TFileCursor& cursor, std::uint64_t start, TFileData& data) {
  cursor.Seek(start + 64);
  if (!cursor.ReadLe64(data.play_duration)) return false;
  cursor.Seek(start + 80);
  if (!cursor.ReadLe64(data.preroll) || !cursor.ReadLe32(data.flags)) return false;
  cursor.Seek(start + 100);
  return cursor.ReadLe32(data.max_bitrate);
}

// The stream's format is not examined: with several streams the last one wins.
bool ReadStreamProperties(TFileCursor& cursor, std::uint64_t start, TFileData& data) {
  cursor.Seek(start + 80);
  return cursor.ReadLe16(data.channels) && cursor.ReadLe32(data.sample_rate) &&
         cursor.ReadLe32(data.byte_rate);
}

// Five lengths, then the texts that have one: title, author, copyright, description,
// rating. Copyright and rating are read past.
bool ReadContentDescription(TFileCursor& cursor, std::uint64_t start, TFileData& data) {
  cursor.Seek(start + ObjectHeaderSize);
  std::array<std::uint16_t, 5> lengths{};
  for (auto& length : lengths)
    if (!cursor.ReadLe16(length)) return false;
  constexpr std::array<int, 5> slots = {TitleSlot, ArtistSlot, -1, CommentSlot, -1};
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    if (lengths[k] == 0) continue;
    std::string text;
    if (!ReadText(cursor, lengths[k], text)) return false;
    if (slots[k] >= 0) data.tags[static_cast<std::size_t>(slots[k])] = text;
  }
  return true;
}

// Only text values are taken; a descriptor of another type named like a tag leaves that
// tag as it was.
bool ReadExtendedContentDescription(TFileCursor& cursor, std::uint64_t start, TFileData& data) {
  cursor.Seek(start + ObjectHeaderSize);
  std::uint16_t count = 0;
  if (!cursor.ReadLe16(count)) return false;
  for (std::uint16_t k = 0; k < count; ++k) {
    std::uint16_t name_length = 0, value_type = 0, value_length = 0;
    std::string name;
    if (!cursor.ReadLe16(name_length) || !ReadText(cursor, name_length, name) ||
        !cursor.ReadLe16(value_type) || !cursor.ReadLe16(value_length))
      return false;
    if (value_type != TextValueType) {
      cursor.Skip(value_length);
      continue;
    }
    std::string value;
    if (!ReadText(cursor, value_length, value)) return false;
    const std::string key = UpperAscii(TrimControl(name));
    for (const auto& [known, tag] : DescriptorNames)
      if (key == known) data.tags[tag] = value;
  }
  return true;
}

// False on a read error (a file that cannot be opened, a read past its end). A file that
// does not start with the header object is walked no further.
bool WalkHeader(const TFileBytes& file, TFileData& data) {
  if (!file.IsOpen()) return false;
  data.file_length = file.Size();
  TFileCursor cursor(file);
  TBytes id;
  if (!cursor.Read(16, id)) return false;
  if (!IsGuid(id, HeaderObject)) return true;
  std::uint32_t count = 0;
  cursor.Skip(8);
  if (!cursor.ReadLe32(count)) return false;
  cursor.Skip(2);
  // Every object moves the walk on by at least its own header, so the reads end at the
  // end of the file whatever the count says.
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint64_t start = cursor.Position();
    std::uint64_t size = 0;
    if (!cursor.Read(16, id) || !cursor.ReadLe64(size)) return false;
    size &= 0xFFFFFFFF;
    if (size < ObjectHeaderSize) break;
    bool read = true;
    if (IsGuid(id, FileProperties))
      read = ReadFileProperties(cursor, start, data);
    else if (IsGuid(id, StreamProperties))
      read = ReadStreamProperties(cursor, start, data);
    else if (IsGuid(id, ContentDescription))
      read = ReadContentDescription(cursor, start, data);
    else if (IsGuid(id, ExtendedContentDescription))
      read = ReadExtendedContentDescription(cursor, start, data);
    if (!read) return false;
    cursor.Seek(start + size);
  }
  return true;
}

bool IsUsableAudio(const TFileData& data) {
  return data.max_bitrate > 0 && data.max_bitrate < 320000 &&
         (data.channels == 1 || data.channels == 2) && data.sample_rate >= 8000 &&
         data.sample_rate <= 96000 && data.byte_rate > 0 && data.byte_rate < 40000;
}

// The play time the file properties state, less the preroll it includes. Estimating it
// from the file length and the maximum bitrate counts the header and the packet padding
// as audio (8 % too long for a 10 s file at 128 kbit/s), so that estimate only serves
// files that state no play time.
double PlayTime(const TFileData& data) {
  const double stated =
      static_cast<double>(data.play_duration) / 1e7 - static_cast<double>(data.preroll) / 1e3;
  if ((data.flags & BroadcastFlag) == 0 && stated > 0) return stated;
  return static_cast<double>(data.file_length) * 8 / data.max_bitrate;
}
}  // namespace

bool TWMAfile::ReadInfo(const std::string& path) {
  *this = TWMAfile();
  TFileData data;
  {
    // Linux has no share modes: the file is opened read-only and other programs may
    // still write it meanwhile.
    const TFileBytes file(path);
    if (!WalkHeader(file, data)) return false;
  }
  if (!IsUsableAudio(data)) return true;
  duration_ = PlayTime(data);
  title_ = TrimControl(data.tags[TitleSlot]);
  artist_ = TrimControl(data.tags[ArtistSlot]);
  album_ = TrimControl(data.tags[AlbumSlot]);
  year_ = TrimControl(data.tags[YearSlot]);
  genre_ = TrimControl(data.tags[GenreSlot]);
  comment_ = TrimControl(data.tags[CommentSlot]);
  valid_ = true;
  return true;
}
