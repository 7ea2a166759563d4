// The Vorbis encoder binding: the records' bytes, the loading rules, and the module's
// streams as libvorbisfile decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "VorbisTestSupport.h"
#include "bindings/VorbisDll.h"
#include "convert/OggRecords.h"
#include "test_support.h"

namespace {

// Copies the record's raw bytes, padding included, so offsets can be checked as the module will
// read them.
template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
  std::vector<std::uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The top byte is widened to 32 bits before its shift: as an int, a byte of 0x80 or more shifted
  // by 24 would not fit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// Interleaved 16-bit little-endian PCM: a sine with some noise, so quality matters.
std::vector<std::uint8_t> TonePcm(int channels, int frames, long rate) {
  std::vector<std::uint8_t> pcm;
  // The generator starts from the same seed on every call, so equal arguments give equal PCM.
  unsigned noise = 1;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // This is a linear congruential step; unsigned overflow wraps by definition.
      noise = noise * 1103515245u + 12345u;
      const double value =
          12000 * std::sin(2 * M_PI * 440 * i / rate) + int(noise >> 20) % 4000 - 2000;
      // The signed 16-bit value is reinterpreted as unsigned so that its two bytes can be taken
      // with shifts, low byte first.
      const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
      pcm.push_back(static_cast<std::uint8_t>(sample));
      pcm.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
  }
  return pcm;
}

// Each test loads the module in SetUp and encodes into its own temporary folder, using the seven
// texts given here.
struct VorbisModuleTest : ::testing::Test {
  TVorbisDll module{BuiltVorbisModule()};
  TempDir dir;
  TOggTagTexts texts{"Artist A", "Album B",       "Title C", "Comment D",
                     "Genre E",  "Sonivert 2003", "12:00:00"};

  // A module that fails to load stops the test at once, and the failure names the path tried.
  void SetUp() override { ASSERT_TRUE(module.Load()) << BuiltVorbisModule(); }

  // Encodes the PCM in buffer-sized chunks into a file as the OGG target does.
  std::string Encode(const std::string& name, const TVorbisEncFormat& format,
                     const std::vector<std::uint8_t>& pcm) {
    const TVorbisEncTags tags = MakeVorbisEncTags(texts);
    // The size that EncOpen reports serves both as the largest input chunk in bytes and as the
    // output buffer's size.
    std::uint32_t bitrate = 0, size = 0, handle = 0;
    EXPECT_EQ(module.Entries().EncOpen(&format, &tags, &bitrate, &size, &handle), VbOk);
    std::vector<std::uint8_t> out(size);
    std::ofstream file(dir.File(name), std::ios::binary);
    std::uint32_t length = 0;
    // The last chunk may be shorter; for 100 mono frames the whole input is one 200-byte chunk.
    for (std::size_t at = 0; at < pcm.size(); at += size) {
      const std::size_t count = std::min<std::size_t>(size, pcm.size() - at);
      // The count passed is in 16-bit samples (bytes / 2), not in frames. length returns how many
      // encoded bytes were put in out.
      EXPECT_EQ(module.Entries().EncWrite(handle, count / 2, pcm.data() + at, out.data(), &length),
                VbOk);
      file.write(reinterpret_cast<const char*>(out.data()), length);
    }
    // Closing flushes the encoder's remaining output into out, and that output is written after
    // the last chunk.
    EXPECT_EQ(module.Entries().EncClose(handle, out.data(), &length), VbOk);
    file.write(reinterpret_cast<const char*>(out.data()), length);
    return dir.File(name);
  }
};

}  // namespace

TEST(VorbisRecords, FormatRecordHoldsSizeChannelsRateAndQualityAndZerosElsewhere) {
  struct Case {
    int channels;
    std::uint32_t rate;
    float quality;
  };
  for (const Case& c : {Case{1, 22050, 0.4f}, Case{2, 44100, 1.0f}, Case{2, 8000, 0.1f}}) {
    SCOPED_TRACE(c.rate);
    const std::vector<std::uint8_t> bytes =
        BytesOf(MakeVorbisEncFormat(c.channels, c.rate, c.quality));
    // The record is 260 bytes long, and the same number is stored at offset 8.
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(Le32(bytes, 8), 260u);
    EXPECT_EQ(Le32(bytes, 12), std::uint32_t(c.channels));
    EXPECT_EQ(Le32(bytes, 16), c.rate);
    std::uint32_t quality_bits;
    std::memcpy(&quality_bits, &c.quality, 4);
    EXPECT_EQ(Le32(bytes, 36), quality_bits);
    // Every byte outside offsets 8..19 and 36..39 must be zero, the first eight included.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if ((at >= 8 && at < 20) || (at >= 36 && at < 40)) continue;
      EXPECT_EQ(bytes[at], 0) << "offset " << at;
    }
  }
}

TEST(VorbisRecords, TagRecordPointsAtTheTextsWithoutTheYear) {
  const TOggTagTexts texts{"Artist", "Album", "", "Comment", "Genre", "Sonivert 2003", "12:34"};
  const TVorbisEncTags tags = MakeVorbisEncTags(texts);
  const std::vector<std::uint8_t> bytes = BytesOf(tags);
  // These header fields are compared as they stand.
  EXPECT_EQ(Le32(bytes, 0), 96u);
  EXPECT_EQ(Le32(bytes, 4), 1u);
  EXPECT_EQ(Le32(bytes, 8), 1u);
  EXPECT_EQ(Le32(bytes, 12), 44u);
  EXPECT_EQ(Le32(bytes, 16), 1u);
  // The module reads the addresses from these offsets of the record's bytes: each leads to
  // its own text, an empty tag to an empty text (not null), the two unused slots to null.
  const auto text_at = [&](std::size_t at) {
    const char* address = nullptr;
    std::memcpy(&address, bytes.data() + at, sizeof address);
    return address;
  };
  // The slots are eight bytes apart, the size of an address in a 64-bit build. The empty title at
  // offset 40 must still point at a text.
  const std::pair<std::size_t, const char*> slots[] = {
      {24, "Artist"}, {32, "Album"},         {40, ""},     {48, "Comment"},
      {72, "Genre"},  {80, "Sonivert 2003"}, {88, "12:34"}};
  for (const auto& [at, text] : slots) {
    ASSERT_NE(text_at(at), nullptr) << "offset " << at;
    EXPECT_STREQ(text_at(at), text) << "offset " << at;
  }
  EXPECT_EQ(text_at(56), nullptr);
  EXPECT_EQ(text_at(64), nullptr);
}

TEST(VorbisDll, RetriesWhileMissingThenLoadsOnceAndResolvesByName) {
  TempDir dir;
  // No file exists at this path yet, so each Load fails and is counted.
  TVorbisDll module(dir.File("Vorbis.so"));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_FALSE(module.Load());
    EXPECT_EQ(module.LoadAttempts(), attempt);
    // CanEncode stays false while nothing is loaded.
    EXPECT_FALSE(module.Entries().CanEncode());
  }
  // Something that is no module counts as missing too.
  WriteFile(dir.File("Vorbis.so"), "not a shared object");
  EXPECT_FALSE(module.Load());
  module.SetPath(BuiltVorbisModule());
  EXPECT_TRUE(module.Load());
  EXPECT_TRUE(module.Load());
  // There are four attempts: the two misses, the garbage file and the first good load. The second
  // Load on the loaded module is not counted.
  EXPECT_EQ(module.LoadAttempts(), 4);
  EXPECT_TRUE(module.Entries().CanEncode());
  // Our module has no decoder: those slots stay empty.
  EXPECT_EQ(module.Entries().DecOpen, nullptr);
  EXPECT_EQ(module.Entries().Version, nullptr);
}

TEST_F(VorbisModuleTest, StreamsDecodeToTheirLengthWithTheFiveTextsAndNoDate) {
  struct Case {
    int channels;
    std::uint32_t rate;
    int frames;
  };
  for (const Case& c :
       {Case{2, 44100, 44100 * 2 + 17}, Case{1, 22050, 22050}, Case{1, 8000, 100}}) {
    SCOPED_TRACE(c.rate);
    const std::string path = Encode("t.ogg", MakeVorbisEncFormat(c.channels, c.rate, 0.4f),
                                    TonePcm(c.channels, c.frames, c.rate));
    // ogginfo checks the stream's structure before libvorbisfile reads it.
    ASSERT_TRUE(RunTool("ogginfo -q " + path + " >/dev/null"));
    const TOggDecoded decoded = DecodeOgg(path);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.rate, long(c.rate));
    // The decoded length must match exactly, with no frames added by the encoder's last block.
    EXPECT_EQ(decoded.frames, c.frames);
    // The comments come in this fixed order, whatever the order of the texts, and the time text
    // "12:00:00" yields no field.
    EXPECT_EQ(
        decoded.comments,
        (std::vector<std::string>{"TITLE=Title C", "ARTIST=Artist A", "ALBUM=Album B",
                                  "COMMENT=Comment D", "GENRE=Genre E", "ENCODER=Sonivert 2003"}));
  }
}

TEST_F(VorbisModuleTest, LowerQualityGivesASmallerStreamAndEmptyTextsAreLeftOut) {
  // Only the title is set, so every other tag must be left out rather than written empty.
  texts = TOggTagTexts{"", "", "Only", "", "", "", ""};
  const std::vector<std::uint8_t> pcm = TonePcm(2, 44100 * 3, 44100);
  const std::string low = Encode("low.ogg", MakeVorbisEncFormat(2, 44100, 0.1f), pcm);
  const std::string high = Encode("high.ogg", MakeVorbisEncFormat(2, 44100, 1.0f), pcm);
  // The low-quality stream must be less than half the size of the high-quality one.
  EXPECT_LT(std::filesystem::file_size(low) * 2, std::filesystem::file_size(high));
  EXPECT_EQ(DecodeOgg(low).comments, std::vector<std::string>{"TITLE=Only"});
}

TEST_F(VorbisModuleTest, RefusesBadRecordsAndCalls) {
  const TVorbisEncTags tags = MakeVorbisEncTags(texts);
  auto open = [&](TVorbisEncFormat format, TVorbisEncTags tag_record) {
    // size and handle start at 7, so the check shows that a refused open resets both to zero.
    std::uint32_t bitrate = 0, size = 7, handle = 7;
    const std::int32_t result =
        module.Entries().EncOpen(&format, &tag_record, &bitrate, &size, &handle);
    if (result != VbOk) {
      EXPECT_EQ(size + handle, 0u);
    }
    return result;
  };
  TVorbisEncTags short_tags = tags;
  short_tags.Size = 56;  // the 32-bit layout
  TVorbisEncFormat wrong_size = MakeVorbisEncFormat(2, 44100, 0.4f);
  // The size field holds 256 instead of 260.
  wrong_size.Size = 256;
  TVorbisEncFormat three = MakeVorbisEncFormat(2, 44100, 0.4f);
  three.Channels = 3;
  // A wrong record size is a bad argument. Values the encoder cannot handle, such as three
  // channels, a rate of zero or a NaN quality, are reported as not supported.
  EXPECT_EQ(open(MakeVorbisEncFormat(2, 44100, 0.4f), short_tags), VbBadArgument);
  EXPECT_EQ(open(wrong_size, tags), VbBadArgument);
  EXPECT_EQ(open(three, tags), VbNotSupported);
  EXPECT_EQ(open(MakeVorbisEncFormat(1, 0, 0.4f), tags), VbNotSupported);
  EXPECT_EQ(open(MakeVorbisEncFormat(1, 44100, std::nanf("")), tags), VbNotSupported);

  std::uint8_t out[16];
  std::uint32_t length = 99;
  const std::uint8_t pcm[6] = {};
  // Handle 12345 was never opened, and length is still reset to 0.
  EXPECT_EQ(module.Entries().EncWrite(12345, 2, pcm, out, &length), VbBadArgument);
  EXPECT_EQ(length, 0u);
  std::uint32_t bitrate = 0, size = 0, handle = 0;
  const TVorbisEncFormat stereo = MakeVorbisEncFormat(2, 44100, 0.4f);
  ASSERT_EQ(module.Entries().EncOpen(&stereo, &tags, &bitrate, &size, &handle), VbOk);
  std::vector<std::uint8_t> buffer(size);
  // 3 samples make half a stereo frame.
  EXPECT_EQ(module.Entries().EncWrite(handle, 3, pcm, buffer.data(), &length),
            VbBadArgument);  // half a frame
  // size / 2 + 2 samples come to size + 4 bytes, more than the chunk size EncOpen reported.
  EXPECT_EQ(module.Entries().EncWrite(handle, size / 2 + 2, pcm, buffer.data(), &length),
            VbBadArgument);
  EXPECT_EQ(module.Entries().EncClose(handle, buffer.data(), &length), VbOk);
  // The first close releases the handle, so a second close of it is refused.
  EXPECT_EQ(module.Entries().EncClose(handle, buffer.data(), &length), VbBadArgument);
}
