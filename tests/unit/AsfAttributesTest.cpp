// Attributes added to the header of an ASF file: a real WMA file gains them and still
// decodes; damaged headers are refused and left as they were.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bindings/BassHandles.h"
#include "core/ByteOrder.h"
#include "platform/wma/AsfAttributes.h"
#include "readers/WMAfile.h"
#include "test_support.h"

namespace {

// A short stereo WMA file without attributes, as the encoder writes it.
std::string PlainWma(const TempDir& dir) {
  // Writes 2 × 44100 16-bit samples of a repeating ramp to a new WMA file in the test folder and
  // returns its path.
  const std::string path = dir.File("plain.wma");
  const HWMENCODE encoder = BASS_WMA_EncodeOpenFile(44100, 0, 64000, path.c_str());
  std::vector<short> pcm(2 * 44100);
  // (i % 100) * 300 runs from 0 to 29700, inside the range of short.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>((i % 100) * 300);
  BASS_WMA_EncodeWrite(encoder, pcm.data(), pcm.size() * sizeof(short));
  BASS_WMA_EncodeClose(encoder);
  return path;
}

// Decodes the whole file and counts its PCM bytes, so a rewritten header can be checked to leave
// the audio unchanged.
std::uint64_t DecodedBytes(const std::string& path) {
  TBassStream stream(BASS_WMA_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE));
  std::vector<unsigned char> buffer(65536);
  std::uint64_t total = 0;
  // BASS_ChannelGetData gives -1 at the end or on failure, which ends the loop just as 0 does.
  for (std::int32_t n; (n = BASS_ChannelGetData(stream.get(), buffer.data(), buffer.size())) > 0;)
    total += n;
  return total;
}

void PutLe64(std::string& bytes, std::size_t at, std::uint64_t value) {
  // Writes value as 8 little-endian bytes at offset at, the width of an ASF object size.
  SetLe(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, value, 8);
}

}  // namespace

TEST(AsfAttributes, AreAddedToARealFileThatStillDecodes) {
  TempDir dir;
  const std::string path = PlainWma(dir);
  const std::uint64_t decoded = DecodedBytes(path);
  ASSERT_GT(decoded, 0u);
  std::string bytes = ReadFile(path);
  // The attributes mix accented text, a character outside the Basic Multilingual Plane and an
  // empty value, and the reader must give the text back unchanged.
  ASSERT_TRUE(AddAsfAttributes(
      bytes,
      {{"Title", "Tïtle ♫ 𝄞"}, {"Author", ""}, {"WM/AlbumTitle", "Album"}, {"WM/Year", "2001"}}));
  WriteFile(path, bytes);
  EXPECT_EQ(DecodedBytes(path), decoded);
  TWMAfile reader;
  ASSERT_TRUE(reader.ReadInfo(path));
  EXPECT_TRUE(reader.IsValid());
  EXPECT_EQ(reader.Title(), "Tïtle ♫ 𝄞");
  EXPECT_EQ(reader.Album(), "Album");
  EXPECT_EQ(reader.Year(), "2001");
  // A second insertion would duplicate them: refused.
  EXPECT_FALSE(AddAsfAttributes(bytes, {{"Title", "again"}}));
}

TEST(AsfAttributes, DamagedHeadersAreRefusedAndLeftUnchanged) {
  TempDir dir;
  const std::string good = ReadFile(PlainWma(dir));
  // Only the low 16 bits of the header object's 64-bit size, which follows its 16-byte GUID at
  // offset 16, are read.
  const std::uint64_t header_size = std::uint8_t(good[16]) | std::uint8_t(good[17]) << 8;
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  // Offsets: 0 starts the header GUID, 16 its size, 30 the first child object, whose own size sits
  // 16 bytes past its GUID; 29 is one byte less than the 30 bytes of the header's own fields, and
  // header_size as a child size runs past the header's end.
  const Case cases[] = {
      {"not ASF", [](std::string& b) { b[0] ^= 0x55; }},
      {"header past the end", [&](std::string& b) { PutLe64(b, 16, b.size() + 1); }},
      {"header shorter than its own fields", [](std::string& b) { PutLe64(b, 16, 29); }},
      {"child past the header", [&](std::string& b) { PutLe64(b, 30 + 16, header_size); }},
      {"child smaller than its own fields", [](std::string& b) { PutLe64(b, 30 + 16, 8); }},
      {"truncated", [](std::string& b) { b.resize(20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, and the refused call must leave the damaged bytes exactly as
    // they were.
    std::string bytes = good;
    c.damage(bytes);
    const std::string before = bytes;
    EXPECT_FALSE(AddAsfAttributes(bytes, {{"Title", "x"}}));
    EXPECT_EQ(bytes, before);
  }
}
