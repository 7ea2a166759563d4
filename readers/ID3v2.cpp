#include "readers/ID3v2.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/Text.h"
#include "readers/FileBytes.h"
#include "readers/FileCursor.h"

namespace {
constexpr std::size_t kHeaderSize = 10;
constexpr std::uint8_t kFooterFlag = 0x10, kExtendedHeaderFlag = 0x40;
// A frame keeps at most this much of its data, padded with zero bytes.
constexpr std::size_t kItemSize = 500;

enum Item {
  kTitle,
  kArtist,
  kAlbum,
  kTrack,
  kYear,
  kGenre,
  kComment,
  kComposer,
  kEncoder,
  kCopyright,
  kLanguage,
  kLink,
  kDate,
  kOriginalArtist,
  kGroupTitle,
  kOriginalAlbum
};

constexpr std::array<std::string_view, 16> kFrameIds = {
    "TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM",
    "TENC", "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL"};
constexpr std::array<std::string_view, 16> kFrameIdsV22 = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO",
                                                           "COM", "TCM", "TEN", "TCR", "TLA", "WXX",
                                                           "TOR", "TOA", "TT1", "TOT"};

std::uint32_t SyncSafe(TByteSpan bytes, std::size_t pos) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) value = (value << 7) | (bytes[pos + k] & 0x7F);
  return value;
}

// Version 2.4 stores frame sizes as 7-bit groups. Some writers put plain numbers there
// anyway; a size with a top bit set can only be one of those.
std::uint64_t FrameSizeV24(TByteSpan header) {
  const bool plain =
      std::any_of(header.begin() + 4, header.begin() + 8, [](std::uint8_t b) { return b >= 0x80; });
  return plain ? *BigEndian32(header, 4) : SyncSafe(header, 4);
}

// Where the first frame starts: after the header and, when the flags announce one, the
// extended header (its size counts itself in 2.4, not in 2.3).
std::uint64_t FirstFramePosition(const TFileBytes& file, std::uint8_t version, std::uint8_t flags) {
  if (version < 3 || (flags & kExtendedHeaderFlag) == 0) return kHeaderSize;
  TBytes size;
  if (!file.ReadExactAt(kHeaderSize, 4, size)) return kHeaderSize;
  return version == 3 ? kHeaderSize + 4 + *BigEndian32(size, 0) : kHeaderSize + SyncSafe(size, 0);
}

// Walks the frames from `pos` up to `tag_size` and keeps the data of the known ones. A
// frame header that is not one, or a frame that does not fit in the file, ends the walk.
void WalkFrames(const TFileBytes& file, std::uint8_t version, std::uint64_t pos,
                std::uint64_t tag_size, TID3v2::TItems& items) {
  const bool v22 = version == 2;
  const std::size_t header_size = v22 ? 6 : 10;
  const auto& ids = v22 ? kFrameIdsV22 : kFrameIds;
  const std::size_t id_size = v22 ? 3 : 4;
  // Reads ahead, so that a tag of many small frames does not cost two reads per frame.
  TFileCursor cursor(file, pos);
  TBytes header, data;
  while (cursor.Position() < tag_size && cursor.Remaining() > 0) {
    if (!cursor.Read(header_size, header)) return;
    if (header[0] < 'A' || header[0] > 'Z') return;
    const std::uint64_t size = v22            ? *BigEndian24(header, 3)
                               : version == 4 ? FrameSizeV24(header)
                                              : *BigEndian32(header, 4);
    if (size > cursor.Remaining()) return;
    const std::uint64_t next = cursor.Position() + size;
    if (!cursor.Read(static_cast<std::size_t>(std::min<std::uint64_t>(size, kItemSize)), data))
      return;
    // Compressed (2.3) frames are passed over.
    const bool passed_over = !v22 && (header[9] & 0x80) != 0;
    const std::uint8_t encoding = data.empty() ? 0 : data[0];
    if (!passed_over && encoding <= 1) {
      const std::string_view id(reinterpret_cast<const char*>(header.data()), id_size);
      const auto match = std::find(ids.begin(), ids.end(), id);
      if (match != ids.end()) {
        std::string item = BytesText(data, 0, data.size());
        item.resize(kItemSize, '\0');
        items[static_cast<std::size_t>(match - ids.begin())] = std::move(item);
      }
    }
    cursor.Seek(next);
  }
}

// UTF-16 text after its encoding byte: the byte-order mark picks the byte order (little-
// endian without one) and is not part of the text; the text ends at the first zero unit.
std::string Utf16Text(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Utf16LeToUtf8(bytes.substr(2));
  if (!bytes.starts_with("\xFE\xFF")) return Utf16LeToUtf8(bytes);
  std::string swapped(bytes.substr(2));
  for (std::size_t k = 0; k + 1 < swapped.size(); k += 2) std::swap(swapped[k], swapped[k + 1]);
  return Utf16LeToUtf8(swapped);
}

// An item's text: encoding 1 is UTF-16, anything else ISO-8859-1, which ends at its first
// zero byte. Leading and trailing characters of code 32 or below are removed.
std::string Decode(std::string_view item) {
  if (item.empty()) return {};
  if (item[0] == 1) return TrimControl(Utf16Text(item.substr(1)));
  std::string text = TrimControl(item.substr(1));
  text.resize(std::min(text.size(), text.find('\0')));
  return Latin1ToUtf8(TrimRightControl(text));
}

// The bytes after the first terminator of a short description that starts `bytes`: a zero
// unit at an even offset for UTF-16, a zero byte otherwise; all of `bytes` without one.
std::string_view AfterDescription(std::string_view bytes, bool utf16) {
  if (!utf16) {
    const std::size_t end = bytes.find('\0');
    return end == std::string_view::npos ? bytes : bytes.substr(end + 1);
  }
  for (std::size_t k = 0; bytes.size() - k >= 2; k += 2)
    if (bytes[k] == 0 && bytes[k + 1] == 0) return bytes.substr(k + 2);
  return bytes;
}

// A comment: encoding, 3-byte language, short description, then the text.
std::string CommentText(std::string_view item) {
  if (item.size() < 4) return {};
  const char encoding = item[0];
  return Decode(std::string(1, encoding) +
                std::string(AfterDescription(item.substr(4), encoding == 1)));
}

// A user link: encoding, description, then the address, which is always ISO-8859-1.
std::string LinkText(std::string_view item) {
  if (item.empty()) return {};
  return Decode(std::string(1, '\0') + std::string(AfterDescription(item.substr(1), item[0] == 1)));
}

// The number before the first "/", 0 when that is not a whole decimal number.
std::uint16_t TrackNumber(std::string_view text) {
  const std::string_view number = text.substr(0, text.find('/'));
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) return 0;
  return static_cast<std::uint16_t>(value);
}

// "(17)Rock" style genres: the text after the last ")".
std::string GenreText(std::string text) {
  const std::size_t close = text.rfind(')');
  return close == std::string::npos ? text : text.substr(close + 1);
}
}  // namespace

std::uint64_t ID3v2TagSize(TByteSpan header, std::uint64_t file_size) {
  if (!BytesAre(header, 0, "ID3") || header.size() < kHeaderSize) return 0;
  // The size's 7-bit groups are taken as they stand; a size with a top bit set is
  // nonsense and ends up larger than the file.
  std::uint64_t size =
      kHeaderSize + header[6] * 2097152ull + header[7] * 16384ull + header[8] * 128ull + header[9];
  if ((header[5] & kFooterFlag) != 0) size += 10;
  return size > file_size ? 0 : size;
}

TID3v2::TID3v2() { Clear(); }

void TID3v2::Clear() {
  tag_found_ = false;
  tag_version_ = 0;
  tag_size_ = 0;
  for (std::string* text : {&title_, &artist_, &album_, &track_text_, &year_, &genre_, &comment_,
                            &composer_, &encoder_, &copyright_, &language_, &link_})
    text->clear();
  track_ = 0;
}

bool TID3v2::ReadTag(const std::string& path) {
  Clear();
  const TFileBytes file(path);
  TBytes header;
  if (!file.ReadExactAt(0, kHeaderSize, header)) return false;
  if (!BytesAre(header, 0, "ID3")) return true;

  tag_found_ = true;
  tag_version_ = header[3];
  const std::uint8_t flags = header[5];
  const std::uint64_t size = ID3v2TagSize(header, file.Size());
  if (size == 0) return true;
  tag_size_ = static_cast<std::int32_t>(size);
  if (tag_version_ < 2 || tag_version_ > 4) return true;

  TItems items;
  WalkFrames(file, tag_version_, FirstFramePosition(file, tag_version_, flags), size, items);
  Derive(items);
  return true;
}

void TID3v2::Derive(const TItems& items) {
  auto first_of = [&](Item item, Item fallback) {
    std::string text = Decode(items[item]);
    return text.empty() ? Decode(items[fallback]) : text;
  };
  title_ = first_of(kTitle, kGroupTitle);
  artist_ = first_of(kArtist, kOriginalArtist);
  album_ = first_of(kAlbum, kOriginalAlbum);
  track_text_ = Decode(items[kTrack]);
  track_ = TrackNumber(track_text_);
  year_ = Decode(items[kYear]);
  if (year_.empty()) year_ = Utf8Prefix(Decode(items[kDate]), 4);
  genre_ = GenreText(Decode(items[kGenre]));
  comment_ = CommentText(items[kComment]);
  link_ = LinkText(items[kLink]);
  composer_ = Decode(items[kComposer]);
  encoder_ = Decode(items[kEncoder]);
  copyright_ = Decode(items[kCopyright]);
  language_ = Decode(items[kLanguage]);
}
