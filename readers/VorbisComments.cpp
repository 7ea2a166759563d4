#include "readers/VorbisComments.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/Text.h"

namespace {
// Only the first 250 bytes of an item are looked at; the rest is skipped.
constexpr std::uint32_t MaxItemBytes = 250;

// The longest run of well-formed UTF-8 sequences at the start of text: a malformed or cut
// sequence ends the value there.
std::string WellFormedUtf8Prefix(std::string_view text) {
  std::size_t i = 0;
  char32_t code_point = 0;
  while (i < text.size()) {
    const std::size_t length = DecodeUtf8(text, i, code_point);
    if (length == 0) break;
    i += length;
  }
  return std::string(text.substr(0, i));
}

std::string* SlotOf(TVorbisComments& comments, std::string_view name) {
  if (name == "TITLE") return &comments.Title;
  if (name == "ARTIST") return &comments.Artist;
  if (name == "ALBUM") return &comments.Album;
  if (name == "DATE") return &comments.Date;
  if (name == "GENRE") return &comments.Genre;
  if (name == "COMMENT") return &comments.Comment;
  if (name == "PERFORMER") return &comments.Performer;
  if (name == "DESCRIPTION") return &comments.Description;
  return nullptr;
}

// An item without "=" (the vendor string is one) sets nothing. The name is matched
// upper-cased but untrimmed, so "TITLE =x" sets nothing.
void TakeItem(std::string_view item, TVorbisComments& comments) {
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) return;
  if (std::string* slot = SlotOf(comments, UpperAscii(item.substr(0, equals))))
    *slot = WellFormedUtf8Prefix(TrimControl(item.substr(equals + 1)));
}
}  // namespace

TVorbisComments ReadVorbisComments(TFileCursor& cursor) {
  TVorbisComments comments;
  // Item 0 is the vendor string; the comment count follows it. Every item takes at least
  // its 4-byte length, so a hostile count still ends at the end of the file.
  std::uint32_t count = 0;
  for (std::uint64_t k = 0; k <= count; ++k) {
    std::uint32_t length = 0;
    if (!cursor.ReadLe32(length) || cursor.Remaining() < length) break;
    const std::uint64_t start = cursor.Position();
    TBytes bytes;
    if (!cursor.Read(std::min(length, MaxItemBytes), bytes)) break;
    TakeItem(TrimControl(BytesText(bytes, 0, bytes.size())), comments);
    cursor.Seek(start + length);
    if (k == 0 && !cursor.ReadLe32(count)) break;
  }
  return comments;
}
