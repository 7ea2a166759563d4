// The encoder layer: every field of the configuration record shows in the frames it
// writes, and bad handles or records are refused with the layer's error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "Mp3FrameWalk.h"
#include "platform/lame/BladeEnc.h"

namespace {

// Builds a record the layer accepts: the LAME variant, version 1, its own size, a maximum bitrate
// of 320, MPEG version 1 and VBR quality 4. Every other field starts at zero, so CRC, VBR and the
// header frame stay off until a test sets them.
BE_CONFIG Config(std::uint32_t rate, std::int32_t mode, std::uint32_t bitrate) {
  BE_CONFIG config{};
  config.dwConfig = BE_CONFIG_LAME;
  config.dwStructVersion = 1;
  config.dwStructSize = sizeof(BE_CONFIG);
  config.dwSampleRate = rate;
  config.nMode = mode;
  config.dwBitrate = bitrate;
  config.dwMaxBitrate = 320;
  config.dwMpegVersion = 1;
  config.nVBRQuality = 4;
  return config;
}

// The whole file as the coder writes it: chunks, flush, then the VBR header frame over
// the first frame.
std::string Encode(const BE_CONFIG& config, const std::vector<std::int16_t>& pcm) {
  // beInitStream reports chunk, the most int16 values one beEncodeChunk call takes, and size, the
  // output buffer one call may fill.
  std::uint32_t chunk = 0, size = 0;
  HBE_STREAM stream = 0;
  EXPECT_EQ(beInitStream(&config, &chunk, &size, &stream), BE_ERR_SUCCESSFUL);
  std::vector<std::uint8_t> out(size);
  std::string mp3;
  std::uint32_t bytes = 0;
  // The last call may carry fewer values than a chunk when pcm.size() is not a multiple of it.
  for (std::size_t pos = 0; pos < pcm.size(); pos += chunk) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(chunk, pcm.size() - pos));
    EXPECT_EQ(beEncodeChunk(stream, count, pcm.data() + pos, out.data(), &bytes),
              BE_ERR_SUCCESSFUL);
    mp3.append(reinterpret_cast<const char*>(out.data()), bytes);
  }
  // Deinit flushes the frames the encoder still holds into out.
  EXPECT_EQ(beDeinitStream(stream, out.data(), &bytes), BE_ERR_SUCCESSFUL);
  mp3.append(reinterpret_cast<const char*>(out.data()), bytes);
  std::uint32_t frame_size = 0;
  // A null buffer probes for the header frame. BUFFER_TOO_SMALL, with its size, means there is one
  // to write; SUCCESS leaves the size at 0 and nothing is replaced.
  if (beGetVBRHeaderFrame(stream, nullptr, &frame_size) == BE_ERR_BUFFER_TOO_SMALL) {
    std::vector<std::uint8_t> frame(frame_size);
    EXPECT_EQ(beGetVBRHeaderFrame(stream, frame.data(), &frame_size), BE_ERR_SUCCESSFUL);
    // The header frame has the first frame's length, so it overwrites that frame in place and
    // every later offset stays the same.
    mp3.replace(0, frame_size, reinterpret_cast<const char*>(frame.data()), frame_size);
  }
  EXPECT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);
  return mp3;
}

// The tone gets one channel only for mono; stereo, joint stereo and dual channel all get two.
unsigned ChannelsOf(std::int32_t mode) { return mode == BE_MP3_MODE_MONO ? 1 : 2; }

}  // namespace

TEST(BladeEncVersion, FillsEngineVersionAndHomePage) {
  BE_VERSION version;
  // Filling with 0xAA makes any field the call leaves untouched fail the checks, as a month of 170
  // or a home page with no terminating zero inside its array.
  std::memset(&version, 0xAA, sizeof version);
  beVersion(&version);
  EXPECT_GE(version.byMajorVersion, 3);
  EXPECT_GE(version.byDLLMajorVersion, 1);
  EXPECT_GE(version.wYear, 2024);
  EXPECT_GE(version.byMonth, 1);
  EXPECT_LE(version.byMonth, 12);
  const std::size_t length = strnlen(version.zHomepage, sizeof version.zHomepage);
  EXPECT_GT(length, 0u);
  EXPECT_LT(length, sizeof version.zHomepage);
}

struct HeaderCase {
  const char* name;
  std::uint32_t rate;
  std::int32_t mode;
  std::uint32_t bitrate;
  // Each flag goes into the record as -1 or 0 and must come back as the matching bit in every
  // frame header.
  bool crc, priv, copyright, original;
  int version;     // MPEG version of the frames: the encoder picks it from the rate
  int frame_rate;  // sample rate in the frames
};

class BladeEncHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BladeEncHeader, EveryFrameCarriesTheRecordsSettings) {
  const HeaderCase& c = GetParam();
  BE_CONFIG config = Config(c.rate, c.mode, c.bitrate);
  config.bCRC = c.crc ? -1 : 0;
  config.bPrivate = c.priv ? -1 : 0;
  config.bCopyright = c.copyright ? -1 : 0;
  config.bOriginal = c.original ? -1 : 0;
  const std::string mp3 = Encode(config, Tone(c.rate, ChannelsOf(c.mode), 0.5));
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  // The frames must cover the whole output with nothing after the last one. With bWriteVBRHeader
  // off, the first frame carries no Xing or Info tag.
  ASSERT_GT(frames.size(), 5u);
  EXPECT_EQ(frames.back().Offset + frames.back().Length, mp3.size());
  EXPECT_EQ(VBRHeaderTag(mp3, frames[0]), "");
  for (const TMp3Frame& frame : frames) {
    EXPECT_EQ(frame.Version, c.version);
    EXPECT_EQ(frame.SampleRate, c.frame_rate);
    EXPECT_EQ(frame.Bitrate, static_cast<int>(c.bitrate));
    EXPECT_EQ(frame.Crc, c.crc);
    EXPECT_EQ(frame.Private, c.priv);
    EXPECT_EQ(frame.Copyright, c.copyright);
    EXPECT_EQ(frame.Original, c.original);
    // Joint stereo frames may be coded as simple stereo when that is cheaper.
    if (c.mode == BE_MP3_MODE_JSTEREO)
      EXPECT_TRUE(frame.Mode == 0 || frame.Mode == 1);
    else
      EXPECT_EQ(frame.Mode, c.mode);
  }
}

// The case names read version 2 as MPEG 2 and 25 as MPEG 2.5; rates of 22050 and below switch the
// frames away from MPEG 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, BladeEncHeader,
    ::testing::Values(HeaderCase{"StereoCrcPrivateOriginal", 44100, BE_MP3_MODE_STEREO, 192, true,
                                 true, false, true, 1, 44100},
                      HeaderCase{"JointStereoCopyright", 44100, BE_MP3_MODE_JSTEREO, 128, false,
                                 false, true, false, 1, 44100},
                      HeaderCase{"DualChannel48k", 48000, BE_MP3_MODE_DUALCHANNEL, 256, true, false,
                                 false, false, 1, 48000},
                      HeaderCase{"Mono22kIsMpeg2", 22050, BE_MP3_MODE_MONO, 64, true, false, false,
                                 false, 2, 22050},
                      HeaderCase{"Mono8kIsMpeg25", 8000, BE_MP3_MODE_MONO, 32, false, true, true,
                                 true, 25, 8000},
                      // Resampled up eightfold: one chunk brings many more frames than its
                      // samples would at their own rate, and the output buffer holds them all.
                      HeaderCase{"Upsampled1k", 1000, BE_MP3_MODE_STEREO, 64, false, false, false,
                                 false, 25, 8000}),
    [](const auto& info) { return std::string(info.param.name); });

struct VbrCase {
  const char* name;
  // header sets bWriteVBRHeader, and tag is the tag expected in the first frame: Xing for VBR,
  // Info for CBR, empty when no header frame is written.
  bool vbr, header;
  std::uint32_t min, max;
  const char* tag;
  bool varies;  // bitrates differ between frames
};

class BladeEncVbr : public ::testing::TestWithParam<VbrCase> {};

TEST_P(BladeEncVbr, BitratesStayInBoundsAndTheHeaderIsFilled) {
  const VbrCase& c = GetParam();
  // dwBitrate serves as the lower bitrate bound here, and dwMaxBitrate as the upper one.
  BE_CONFIG config = Config(44100, BE_MP3_MODE_STEREO, c.min);
  config.dwMaxBitrate = c.max;
  config.bEnableVBR = c.vbr ? -1 : 0;
  config.bWriteVBRHeader = c.header ? -1 : 0;
  // A rising sweep with changing loudness, so a VBR encoder has reasons to vary.
  std::vector<std::int16_t> pcm = Tone(44100, 2, 1.5, 300);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(pcm[i] * ((i / 8820) % 3) / 2 + ((i * 7919) % 4001) - 2000);
  const std::string mp3 = Encode(config, pcm);
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_GT(frames.size(), 10u);
  EXPECT_EQ(VBRHeaderTag(mp3, frames[0]), c.tag);
  std::set<int> rates;
  // When a header frame is written it is left out of both the bounds and the count of distinct
  // rates.
  for (std::size_t i = c.header ? 1 : 0; i < frames.size(); ++i) {
    EXPECT_GE(frames[i].Bitrate, static_cast<int>(c.min));
    EXPECT_LE(frames[i].Bitrate, static_cast<int>(c.max));
    rates.insert(frames[i].Bitrate);
  }
  EXPECT_EQ(rates.size() > 1, c.varies);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BladeEncVbr,
    ::testing::Values(VbrCase{"VbrWithHeader", true, true, 128, 320, "Xing", true},
                      // The signal asks for 160 kbit/s and more; the
                      // ceiling holds every frame.
                      VbrCase{"VbrLowCeiling", true, false, 32, 96, "", false},
                      VbrCase{"CbrWithHeader", false, true, 128, 320, "Info", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BladeEncVbrQuality, BetterQualitySpendsMoreBytes) {
  std::vector<std::int16_t> pcm = Tone(44100, 2, 1.0, 1000);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(pcm[i] / 2 + ((i * 7919) % 8001) - 4000);
  BE_CONFIG config = Config(44100, BE_MP3_MODE_STEREO, 32);
  config.bEnableVBR = -1;
  config.nVBRQuality = 0;
  const std::size_t best = Encode(config, pcm).size();
  config.nVBRQuality = 9;
  // nVBRQuality 0 must spend more than half as many bytes again as quality 9 on the same input.
  EXPECT_GT(best, Encode(config, pcm).size() * 3 / 2);
}

TEST(BladeEncVbrHeader, FrameIsTheFirstFramesSizeAndOnlyWhenAskedFor) {
  for (const bool wanted : {true, false}) {
    BE_CONFIG config = Config(44100, BE_MP3_MODE_STEREO, 128);
    config.bWriteVBRHeader = wanted ? -1 : 0;
    std::uint32_t chunk = 0, size = 0, bytes = 0;
    HBE_STREAM stream = 0;
    ASSERT_EQ(beInitStream(&config, &chunk, &size, &stream), BE_ERR_SUCCESSFUL);
    const std::vector<std::int16_t> pcm = Tone(44100, 2, 0.2);
    std::vector<std::uint8_t> out(size);
    std::string mp3;
    // Only whole chunks are fed, so every beEncodeChunk call gets exactly chunk values.
    for (std::size_t pos = 0; pos + chunk <= pcm.size(); pos += chunk) {
      ASSERT_EQ(beEncodeChunk(stream, chunk, pcm.data() + pos, out.data(), &bytes),
                BE_ERR_SUCCESSFUL);
      mp3.append(reinterpret_cast<const char*>(out.data()), bytes);
    }
    ASSERT_EQ(beDeinitStream(stream, out.data(), &bytes), BE_ERR_SUCCESSFUL);
    std::uint32_t frame_size = 0;
    // The probe comes after Deinit and before any header has been written into mp3.
    const BE_ERR probe = beGetVBRHeaderFrame(stream, nullptr, &frame_size);
    if (wanted) {
      EXPECT_EQ(probe, BE_ERR_BUFFER_TOO_SMALL);
      TMp3Frame first;
      ASSERT_TRUE(ReadMp3Frame(mp3, 0, first));
      EXPECT_EQ(frame_size, first.Length);
      // Before the header is written the first frame holds only its placeholder.
      EXPECT_EQ(VBRHeaderTag(mp3, first), "");
    } else {
      EXPECT_EQ(probe, BE_ERR_SUCCESSFUL);
      EXPECT_EQ(frame_size, 0u);
    }
    beCloseStream(stream);
  }
}

TEST(BladeEncErrors, RefusesBadRecordsAndHandles) {
  std::uint32_t chunk = 0, size = 0, bytes = 0;
  HBE_STREAM stream = 0;
  struct Case {
    const char* what;
    void (*change)(BE_CONFIG&);
    BE_ERR expected;
  };
  // Each case changes one field of an otherwise good record. A wrong variant or size gives
  // INVALID_FORMAT; a bad value gives INVALID_FORMAT_PARAMETERS.
  const Case cases[] = {
      {"not the LAME variant", [](BE_CONFIG& c) { c.dwConfig = 0; }, BE_ERR_INVALID_FORMAT},
      {"wrong record size", [](BE_CONFIG& c) { c.dwStructSize = 330; }, BE_ERR_INVALID_FORMAT},
      {"no sample rate", [](BE_CONFIG& c) { c.dwSampleRate = 0; },
       BE_ERR_INVALID_FORMAT_PARAMETERS},
      {"unknown mode", [](BE_CONFIG& c) { c.nMode = 4; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
      {"unknown preset", [](BE_CONFIG& c) { c.nPreset = 9; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
      {"unknown VBR method", [](BE_CONFIG& c) { c.bEnableVBR = 1, c.nVbrMethod = 9; },
       BE_ERR_INVALID_FORMAT_PARAMETERS},
  };
  for (const Case& c : cases) {
    BE_CONFIG config = Config(44100, BE_MP3_MODE_STEREO, 128);
    c.change(config);
    EXPECT_EQ(beInitStream(&config, &chunk, &size, &stream), c.expected) << c.what;
  }

  const BE_CONFIG config = Config(44100, BE_MP3_MODE_STEREO, 128);
  ASSERT_EQ(beInitStream(&config, &chunk, &size, &stream), BE_ERR_SUCCESSFUL);
  // 2304 values hold one frame's 1152 samples for each of two channels.
  EXPECT_EQ(chunk, 2304u);
  std::vector<std::int16_t> pcm(chunk + 2);
  std::vector<std::uint8_t> out(size);
  // Counts are in int16 values: more than a chunk, or an odd count in stereo, is refused.
  EXPECT_EQ(beEncodeChunk(stream, chunk + 2, pcm.data(), out.data(), &bytes),
            BE_ERR_INVALID_FORMAT_PARAMETERS)
      << "more than a chunk";
  EXPECT_EQ(beEncodeChunk(stream, 3, pcm.data(), out.data(), &bytes),
            BE_ERR_INVALID_FORMAT_PARAMETERS)
      << "half a stereo sample";
  // stream + 1 is a handle the layer never handed out.
  EXPECT_EQ(beEncodeChunk(stream + 1, 2, pcm.data(), out.data(), &bytes), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);
  // A closed stream is gone for every operation.
  EXPECT_EQ(beEncodeChunk(stream, 2, pcm.data(), out.data(), &bytes), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beDeinitStream(stream, out.data(), &bytes), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beGetVBRHeaderFrame(stream, out.data(), &size), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beCloseStream(stream), BE_ERR_INVALID_HANDLE);
  // 0 is never a valid handle, even when nothing was ever opened.
  EXPECT_EQ(beCloseStream(0), BE_ERR_INVALID_HANDLE);
}
