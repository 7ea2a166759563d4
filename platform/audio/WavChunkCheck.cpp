#include "platform/audio/WavChunkCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"

namespace {

// How far the walk goes: no real file has nearly as many chunks or LIST entries.
constexpr int MaxChunks = 4096;
constexpr int MaxEntries = 65536;

using TField = unsigned char[4];

bool Is(const TField& field, const char* name) { return std::memcmp(field, name, 4) == 0; }

class TFieldReader {
 public:
  explicit TFieldReader(TBufferedFile& file) : file_(file) {}
  void SetBigEndian(bool big_endian) { big_endian_ = big_endian; }

  // The four bytes at offset; false when they are not all in the file.
  bool Read(off_t offset, TField& field) {
    return file_.Seek(offset, SEEK_SET) == offset && file_.Read(field, 4) == 4;
  }

  std::uint32_t Number(const TField& f) const {
    if (!big_endian_) return static_cast<std::uint32_t>(GetLe(f, 4));
    return std::uint32_t(f[0]) << 24 | f[1] << 16 | f[2] << 8 | f[3];
  }

 private:
  TBufferedFile& file_;
  bool big_endian_ = false;
};

// Reads the entries of the LIST chunk whose body of length bytes starts at start, the way
// libsndfile does, counting in 32 bits as it does: true when the count would wrap.
bool ListCountWraps(TFieldReader& reader, off_t start, std::uint32_t length) {
  static const char* const TextEntries[] = {"ISFT", "ICOP", "IARL", "IART", "ICMT", "ICRD", "IENG",
                                            "IGNR", "INAM", "IPRD", "ISBJ", "ISRC", "IAUT", "ITRK"};
  constexpr std::uint32_t TextRoom = 2048;  // its buffer for a text entry or label
  if (length <= 8) return false;            // it skips so short a chunk whole
  std::uint32_t count = 0;
  TField marker, field;
  for (int n = 0; n < MaxEntries && count < length; ++n) {
    if (!reader.Read(start + count, marker)) return false;
    count += 4;
    if (Is(marker, "adtl") || Is(marker, "INFO")) continue;  // markers without a size
    // Entries at which it leaves the chunk.
    if (reader.Number(marker) == 0 || Is(marker, "exif") || Is(marker, "data") ||
        Is(marker, "DISP") || Is(marker, "ltxt") || Is(marker, "note"))
      return false;
    if (!reader.Read(start + count, field)) return false;
    count += 4;
    std::uint32_t size = reader.Number(field);
    const bool label = Is(marker, "labl");
    const bool text = label || std::any_of(std::begin(TextEntries), std::end(TextEntries),
                                           [&](const char* name) { return Is(marker, name); });
    if (label) {
      // A cue point's number comes before the label.
      if (size < 5) return false;
      size -= 4;
      count += 4;
    }
    size += size & 1;
    // A text entry too big for its buffer also ends the chunk; any other entry is skipped.
    if (text && (size >= TextRoom || size >= length)) return false;
    if (count + size < count) return true;
    if (count + size > length) return false;  // it jumps to the chunk's end
    count += size;
  }
  return false;
}

}  // namespace

std::optional<off_t> LengthForLibsndfile(TBufferedFile& file) {
  const off_t end = file.Size();
  TFieldReader reader(file);
  TField riff, wave, id, field;
  if (!reader.Read(0, riff) || !reader.Read(8, wave) || !Is(wave, "WAVE")) return end;
  const bool rf64 = Is(riff, "RF64");
  if (!Is(riff, "RIFF") && !Is(riff, "RIFX") && !rf64) return end;
  reader.SetBigEndian(Is(riff, "RIFX"));
  off_t at = 12;
  for (int n = 0; n < MaxChunks && at + 8 <= end; ++n) {
    if (!reader.Read(at, id) || !reader.Read(at + 4, field)) return end;
    const std::uint32_t size = reader.Number(field);
    const off_t next = at + 8 + off_t(size) + (size & 1);
    // A file cut short inside its audio keeps the audio it has.
    if (Is(id, "data") && (next > end || (rf64 && size == 0xFFFFFFFFu))) return end;
    if (at + 8 + off_t(size) > end) return at;
    if (Is(id, "LIST") && ListCountWraps(reader, at + 8, size)) return std::nullopt;
    at = next;
  }
  return end;
}
