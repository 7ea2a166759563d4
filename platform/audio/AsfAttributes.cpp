#include "platform/audio/AsfAttributes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/Text.h"

namespace {

using TGuid = std::array<unsigned char, 16>;

// The GUIDs as they are stored in the file (the first three groups little-endian).
constexpr TGuid HeaderGuid = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGuid FilePropertiesGuid = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                      0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGuid ContentDescriptionGuid = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGuid ExtendedContentGuid = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                       0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// The five fields of the content description object, in their order in the object.
constexpr std::array<std::string_view, 5> ContentDescriptionNames = {"Title", "Author", "Copyright",
                                                                     "Description", "Rating"};

constexpr std::uint64_t HeaderObjectStart = 30;  // GUID, size, child count, two reserved bytes
constexpr std::uint64_t ObjectHeaderSize = 24;   // GUID and size of every object
constexpr std::uint64_t FileSizeOffset = 40;     // in the file properties object
// Our own muxer writes headers of a few hundred bytes; anything far larger is not ours.
constexpr std::uint64_t MaxHeaderSize = 1 << 20;

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

std::uint64_t GetLe(const std::string& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void SetLe(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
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
    PutLe(extended, name16.size(), 2);
    extended += name16;
    PutLe(extended, 0, 2);  // value type: Unicode text
    PutLe(extended, text16.size(), 2);
    extended += text16;
    ++extended_count;
  }
  if (std::any_of(described.begin(), described.end(), [](auto* text) { return text; })) {
    std::string lengths, texts;
    for (const std::string* text : described) {
      // A field that was never set has length 0; a set empty text keeps its zero unit.
      const std::string text16 = text ? Utf16LeZ(*text) : std::string();
      PutLe(lengths, text16.size(), 2);
      texts += text16;
    }
    objects.Bytes.append(reinterpret_cast<const char*>(ContentDescriptionGuid.data()), 16);
    PutLe(objects.Bytes, ObjectHeaderSize + lengths.size() + texts.size(), 8);
    objects.Bytes += lengths + texts;
    ++objects.Count;
  }
  if (extended_count > 0) {
    objects.Bytes.append(reinterpret_cast<const char*>(ExtendedContentGuid.data()), 16);
    PutLe(objects.Bytes, ObjectHeaderSize + 2 + extended.size(), 8);
    PutLe(objects.Bytes, extended_count, 2);
    objects.Bytes += extended;
    ++objects.Count;
  }
  return objects;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAt(std::FILE* f, std::uint64_t at, char* bytes, std::size_t count) {
  return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fread(bytes, 1, count, f) == count;
}

bool WriteAt(std::FILE* f, std::uint64_t at, const char* bytes, std::size_t count) {
  return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fwrite(bytes, 1, count, f) == count;
}

// Moves the bytes from `from` to the end of the file `by` bytes towards the end, last
// chunk first so nothing is overwritten before it was moved.
bool ShiftTail(std::FILE* f, std::uint64_t from, std::uint64_t end, std::uint64_t by) {
  std::string chunk(1 << 16, '\0');
  std::uint64_t pos = end;
  while (pos > from) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), pos - from));
    pos -= count;
    if (!ReadAt(f, pos, chunk.data(), count) || !WriteAt(f, pos + by, chunk.data(), count))
      return false;
  }
  return true;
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

bool InsertAsfAttributes(const std::string& path, const TAsfAttributes& attributes) {
  for (const auto& [name, text] : attributes)
    if (!FitsAsfTextField(name) || !FitsAsfTextField(text)) return false;
  const TAttributeObjects objects = BuildObjects(attributes);
  if (objects.Count == 0) return true;

  TFile file(std::fopen(path.c_str(), "r+b"));
  if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return false;
  const off_t end = ftello(file.get());
  if (end < 0) return false;
  const std::uint64_t file_size = static_cast<std::uint64_t>(end);

  std::string header(HeaderObjectStart, '\0');
  if (!ReadAt(file.get(), 0, header.data(), header.size()) || !IsGuid(header, 0, HeaderGuid))
    return false;
  const std::uint64_t header_size = GetLe(header, 16, 8);
  if (header_size < HeaderObjectStart || header_size > file_size || header_size > MaxHeaderSize)
    return false;
  header.resize(header_size);
  if (!ReadAt(file.get(), 0, header.data(), header.size())) return false;
  const std::uint64_t grow = objects.Bytes.size();
  if (!PatchChildren(header, grow)) return false;
  SetLe(header, 16, header_size + grow, 8);
  SetLe(header, 24, GetLe(header, 24, 4) + objects.Count, 4);
  header += objects.Bytes;

  if (!ShiftTail(file.get(), header_size, file_size, grow)) return false;
  if (!WriteAt(file.get(), 0, header.data(), header.size())) return false;
  return std::fclose(file.release()) == 0;
}
