#include "platform/wma/AsfAttributes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/AsfGuids.h"
#include "core/ByteOrder.h"
#include "core/Text.h"

namespace {

using TGuid = TAsfGuid;
constexpr TGuid HeaderGuid = AsfHeaderObject;
constexpr TGuid FilePropertiesGuid = AsfFileProperties;
constexpr TGuid ContentDescriptionGuid = AsfContentDescription;
constexpr TGuid ExtendedContentGuid = AsfExtendedContentDescription;

// The five fields of the content description object, in their order in the object.
constexpr std::array<std::string_view, 5> ContentDescriptionNames = {"Title", "Author", "Copyright",
                                                                     "Description", "Rating"};

constexpr std::uint64_t HeaderObjectStart = 30;  // GUID, size, child count, two reserved bytes
constexpr std::uint64_t ObjectHeaderSize = 24;   // GUID and size of every object
constexpr std::uint64_t FileSizeOffset = 40;     // in the file properties object
// Our own muxer writes headers of a few hundred bytes; anything far larger is not ours.
constexpr std::uint64_t MaxHeaderSize = 1 << 20;

std::uint64_t GetLe(const std::string& bytes, std::size_t at, int count) {
  return ::GetLe(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, count);
}

void SetLe(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
  ::SetLe(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, value, count);
}

bool IsGuid(const std::string& bytes, std::size_t at, const TGuid& guid) {
  return std::memcmp(bytes.data() + at, guid.data(), guid.size()) == 0;
}

// The UTF-16LE form of a UTF-8 text with its terminating zero unit, as ASF stores texts.
// Malformed UTF-8 becomes U+FFFD.
std::string Utf16LeZ(std::string_view text) { return Utf8ToUtf16Le(text) + std::string(2, '\0'); }

// The new objects and how many there are.
struct TAttributeObjects {
  std::string Bytes;
  std::uint32_t Count = 0;
};

TAttributeObjects BuildObjects(const TAsfAttributes& attributes) {
  TAttributeObjects objects;
  std::array<const std::string*, ContentDescriptionNames.size()> described{};
  std::string extended;
  std::uint64_t extended_count = 0;
  for (const auto& [name, text] : attributes) {
    const auto field =
        std::find(ContentDescriptionNames.begin(), ContentDescriptionNames.end(), name);
    if (field != ContentDescriptionNames.end()) {
      described[field - ContentDescriptionNames.begin()] = &text;
      continue;
    }
    const std::string name16 = Utf16LeZ(name);
    const std::string text16 = Utf16LeZ(text);
    AppendLe(extended, name16.size(), 2);
    extended += name16;
    AppendLe(extended, 0, 2);  // value type: Unicode text
    AppendLe(extended, text16.size(), 2);
    extended += text16;
    ++extended_count;
  }
  if (std::any_of(described.begin(), described.end(), [](auto* text) { return text; })) {
    std::string lengths, texts;
    for (const std::string* text : described) {
      // A field that was never set has length 0; a set empty text keeps its zero unit.
      const std::string text16 = text ? Utf16LeZ(*text) : std::string();
      AppendLe(lengths, text16.size(), 2);
      texts += text16;
    }
    objects.Bytes.append(reinterpret_cast<const char*>(ContentDescriptionGuid.data()), 16);
    AppendLe(objects.Bytes, ObjectHeaderSize + lengths.size() + texts.size(), 8);
    objects.Bytes += lengths + texts;
    ++objects.Count;
  }
  if (extended_count > 0) {
    objects.Bytes.append(reinterpret_cast<const char*>(ExtendedContentGuid.data()), 16);
    AppendLe(objects.Bytes, ObjectHeaderSize + 2 + extended.size(), 8);
    AppendLe(objects.Bytes, extended_count, 2);
    objects.Bytes += extended;
    ++objects.Count;
  }
  return objects;
}

// Checks the children of the header and adds `grow` to the file size in the file
// properties object. False for a damaged header or one that already holds attributes.
bool PatchChildren(std::string& header, std::uint64_t grow) {
  bool file_size_patched = false;
  std::uint64_t pos = HeaderObjectStart;
  while (pos < header.size()) {
    if (header.size() - pos < ObjectHeaderSize) return false;
    const std::uint64_t size = GetLe(header, pos + 16, 8);
    if (size < ObjectHeaderSize || size > header.size() - pos) return false;
    if (IsGuid(header, pos, ContentDescriptionGuid) || IsGuid(header, pos, ExtendedContentGuid))
      return false;
    if (IsGuid(header, pos, FilePropertiesGuid) && size >= FileSizeOffset + 8) {
      SetLe(header, pos + FileSizeOffset, GetLe(header, pos + FileSizeOffset, 8) + grow, 8);
      file_size_patched = true;
    }
    pos += size;
  }
  return file_size_patched;
}

}  // namespace

bool FitsAsfTextField(const std::string& text) { return Utf16LeZ(text).size() <= 0xFFFF; }

bool AddAsfAttributes(std::string& bytes, const TAsfAttributes& attributes) {
  for (const auto& [name, text] : attributes)
    if (!FitsAsfTextField(name) || !FitsAsfTextField(text)) return false;
  if (bytes.size() < HeaderObjectStart || !IsGuid(bytes, 0, HeaderGuid)) return false;
  const std::uint64_t header_size = GetLe(bytes, 16, 8);
  if (header_size < HeaderObjectStart || header_size > bytes.size() || header_size > MaxHeaderSize)
    return false;
  const TAttributeObjects objects = BuildObjects(attributes);
  std::string header = bytes.substr(0, header_size);
  const std::uint64_t grow = objects.Bytes.size();
  if (!PatchChildren(header, grow)) return false;
  if (objects.Count == 0) return true;
  SetLe(header, 16, header_size + grow, 8);
  SetLe(header, 24, GetLe(header, 24, 4) + objects.Count, 4);
  bytes.replace(0, header_size, header + objects.Bytes);
  return true;
}
