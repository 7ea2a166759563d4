// The audio layer's decoding streams: formats delivered, lengths, and damaged files that
// must give no stream or a stream that ends, never a crash or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "ReaderFixtures.h"
#include "platform/audio/Bass.h"
#include "platform/audio/MpegStreamSize.h"
#include "test_support.h"

namespace {

// What DecodeAll learned: the handle (0 when opening failed, and then every other field stays 0),
// the stated length in bytes, the channel flags, the rate and the bytes actually decoded.
struct TOpened {
  HSTREAM handle = 0;
  QWORD length = 0;
  DWORD flags = 0, rate = 0;
  QWORD decoded = 0;
};

// Opens a file as the batch does and decodes it to the end.
TOpened DecodeAll(const std::string& path, bool wma = false) {
  TOpened result;
  const DWORD flags = BASS_STREAM_DECODE | BASS_MP3_SETPOS;
  result.handle = wma ? BASS_WMA_StreamCreateFile(false, path.c_str(), 0, 0, flags)
                      : BASS_StreamCreateFile(false, path.c_str(), 0, 0, flags);
  if (!result.handle) return result;
  result.length = BASS_StreamGetLength(result.handle);
  result.flags = BASS_ChannelGetFlags(result.handle);
  // Only the rate is wanted; the two other outputs are passed as null.
  BASS_ChannelGetAttributes(result.handle, &result.rate, nullptr, nullptr);
  std::vector<char> buffer(10240);
  // The loop ends on 0 or -1; the handle stays in the result after being freed, only as a sign
  // that the file opened.
  for (std::int32_t n; (n = BASS_ChannelGetData(result.handle, buffer.data(), buffer.size())) > 0;)
    result.decoded += n;
  EXPECT_TRUE(BASS_StreamFree(result.handle));
  return result;
}

// Writes a 32-bit little-endian value byte by byte at offset at; the caller keeps at + 4 inside
// the string.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

TEST(AudioLayer, DeliversEachKindWithItsFormatAndExactLength) {
  TempDir dir;
  struct Case {
    std::string make, name;
    DWORD flags, rate;
    QWORD bytes;
  };
  // Each case's bytes is one second of output: u8 mono at 22050 gives 22050 bytes with the 8-bit
  // flag; 24-bit stereo at 48000 gives 48000 × 2 channels × 2 bytes = 192000, so wider samples
  // arrive as 16-bit; six channels at 44100 give 176400 = 44100 × 2 × 2, so they arrive as stereo;
  // float mono at 32000 gives 64000.
  const Case cases[] = {
      {"sox -n -r 22050 -c 1 -b 8 -e unsigned-integer %s synth 1 sine 440", "u8.wav",
       BASS_SAMPLE_MONO | BASS_SAMPLE_8BITS, 22050, 22050},
      {"sox -n -r 48000 -c 2 -b 24 %s synth 1 sine 440", "s24.wav", 0, 48000, 192000},
      {"sox -n -r 44100 -c 6 -b 16 %s synth 1 sine 440", "six.wav", 0, 44100, 176400},
      {"sox -n -r 32000 -c 1 -b 32 -e floating-point %s synth 1 sine 440", "float.wav",
       BASS_SAMPLE_MONO, 32000, 64000},
      {"sox -n -r 44100 -c 2 -b 16 -t wav - synth 1 sine 440 | lame --quiet - %s", "tone.mp3", 0,
       44100, 176400},
      {"sox -n -r 44100 -c 2 -b 16 -t wav - synth 1 sine 440 | oggenc -Q - -o %s", "tone.ogg", 0,
       44100, 176400},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    std::string command = c.make;
    // Puts the file's path in place of the single %s in the command.
    command.replace(command.find("%s"), 2, path);
    ASSERT_TRUE(RunTool(command)) << command;
    const TOpened opened = DecodeAll(path);
    ASSERT_NE(opened.handle, 0u) << c.name;
    EXPECT_EQ(opened.flags, c.flags) << c.name;
    EXPECT_EQ(opened.rate, c.rate) << c.name;
    EXPECT_EQ(opened.length, c.bytes) << c.name;
    // Both the stated length and the bytes decoded to the end must equal the expected count
    // exactly.
    EXPECT_EQ(opened.decoded, c.bytes) << c.name;
  }
}

TEST(AudioLayer, NoStreamGivesMinusOneFromEveryCall) {
  char buffer[16];
  DWORD rate = 0;
  EXPECT_EQ(BASS_StreamCreateFile(false, "/nonexistent/file.mp3", 0, 0, 0), 0u);
  EXPECT_EQ(BASS_WMA_StreamCreateFile(false, "/nonexistent/file.wma", 0, 0, 0), 0u);
  // A read or a length query on handle 0 reports failure as -1, for the 64-bit length as all ones.
  EXPECT_EQ(BASS_ChannelGetData(0, buffer, sizeof buffer), -1);
  EXPECT_EQ(BASS_StreamGetLength(0), static_cast<QWORD>(-1));
  EXPECT_FALSE(BASS_ChannelGetAttributes(0, &rate, nullptr, nullptr));
  // A number that names no open stream must fail to be freed.
  EXPECT_FALSE(BASS_StreamFree(12345));
}

TEST(AudioLayer, DamagedWavHeadersAreRefusedOrEndCleanly) {
  TempDir dir;
  const std::string good_path = dir.File("good.wav");
  ASSERT_TRUE(MakeTone(good_path, "-r 8000 -c 2 -b 16"));
  const std::string good = ReadFile(good_path);
  // Offset of the data chunk's id; its 32-bit size follows at data + 4 and the samples at data +
  // 8.
  const std::size_t data = good.find("data");
  ASSERT_NE(data, std::string::npos);
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
  };
  std::vector<Case> cases;
  auto mutated = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    PutLe32(bytes, at, value);
    return bytes;
  };
  // Offset 16 holds the fmt chunk's size; a value near 2^32 claims far more than the file holds.
  cases.push_back({"fmt size past the end", mutated(16, 0xFFFFFFF0u), false});
  // Offset 20 holds the 16-bit format tag and 22 the channel count, so 0x00000001 keeps format 1
  // (PCM) and sets the channels to 0.
  cases.push_back({"zero channels", mutated(20, 0x00000001u), false});
  // The block alignment of PCM follows from channels and bits; it is not needed.
  cases.push_back({"zero block align", mutated(32, 0x00100000u), true});
  // A data size larger than the file still opens; the checks below bound what is decoded by the
  // file's size.
  cases.push_back({"data size past the end", mutated(data + 4, 0xFFFFFFFFu), true});
  cases.push_back({"cut inside the header", good.substr(0, 30), false});
  // data + 8 + 4001 cuts 4001 bytes into the samples, 1000 whole 4-byte stereo frames and one
  // stray byte.
  cases.push_back({"cut inside a frame", good.substr(0, data + 8 + 4001), true});
  cases.push_back({"no data chunk", good.substr(0, data), false});
  // LIST chunks, before the audio or after it: titles open; an entry whose size takes the
  // count of the chunk's bytes past 2^32 would keep libsndfile reading for ever.
  auto list_chunk = [](const std::string& body) {
    // A LIST chunk: its id, a 32-bit size equal to the body's length, then the body.
    std::string chunk = "LIST" + std::string(4, '\0') + body;
    PutLe32(chunk, 4, static_cast<std::uint32_t>(body.size()));
    return chunk;
  };
  // An INFO list with one INAM entry of 6 bytes, "Title" and its terminating zero.
  std::string titles = "INFOINAM" + std::string(4, '\0') + "Title" + std::string(1, '\0');
  PutLe32(titles, 8, 6);
  std::string endless = std::string(12, '\xFF') + std::string(4, '\0') + std::string(64, '\xFF');
  // The entry size 0xFFFFFFF7 at offset 12, added to the bytes already counted, passes 2^32.
  PutLe32(endless, 12, 0xFFFFFFF7u);
  // A chunk that claims more than the file holds kept libsndfile reading for ever too.
  std::string past_the_end = "LIST" + std::string(12, '\0');
  PutLe32(past_the_end, 4, 0xFF8BFFFFu);
  PutLe32(past_the_end, 8, 0x0000FF00u);
  PutLe32(past_the_end, 12, 0xFFFFFFF7u);
  // After the audio such a chunk must not keep the file from opening; before it the file must be
  // refused.
  cases.push_back({"a LIST chunk past the end, after the audio", good + past_the_end, true});
  cases.push_back(
      {"a LIST chunk past the end, before the audio", good.substr(0, data) + past_the_end, false});
  // Each body is tried once before the data chunk and once after the audio, with the same expected
  // outcome.
  for (const auto& [body, opens] : {std::pair{titles, true}, std::pair{endless, false}}) {
    const char* name = opens ? "titles in a LIST chunk" : "a LIST entry that wraps the count";
    cases.push_back({name, good.substr(0, data) + list_chunk(body) + good.substr(data), opens});
    cases.push_back({name, good + list_chunk(body), opens});
  }
  // A fixed seed makes the 40 random cases the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string bytes = good.substr(0, data + 64);
    for (int k = 0; k < 6; ++k)
      bytes[12 + random() % (bytes.size() - 12)] = static_cast<char>(random());
    cases.push_back({"random bytes in the chunks", bytes, false});
  }
  for (const Case& c : cases) {
    const std::string path = dir.File("damaged.wav");
    WriteFile(path, c.bytes);
    const TOpened opened = DecodeAll(path);
    // Random cases are not expected to open or to fail; they are only checked for what an opened
    // stream delivers.
    if (std::string(c.name) != "random bytes in the chunks") {
      EXPECT_EQ(opened.handle != 0, c.opens) << c.name;
    }
    if (opened.handle) {
      // A stream that opens must deliver no more bytes than the file has, nor more than its own
      // stated length.
      EXPECT_LE(opened.decoded, c.bytes.size()) << c.name;
      EXPECT_LE(opened.decoded, opened.length) << c.name;
    }
  }
}

TEST(AudioLayer, TruncatedAndGarbledCompressedFilesNeverCrash) {
  TempDir dir;
  const std::string wav = dir.File("src.wav");
  ASSERT_TRUE(MakeTone(wav, "-r 44100 -c 2 -b 16"));
  const std::pair<std::string, std::string> makers[] = {
      {"tone.mp3", "lame --quiet " + wav + " "},
      {"tone.ogg", "oggenc -Q " + wav + " -o "},
      {"tone.wma", "ffmpeg -v error -i " + wav + " -c:a wmav2 "}};
  std::mt19937 random(11);
  for (const auto& [name, command] : makers) {
    const std::string path = dir.File(name);
    ASSERT_TRUE(RunTool(command + path));
    const std::string good = ReadFile(path);
    const bool wma = name.ends_with(".wma");
    for (int round = 0; round < 12; ++round) {
      // Each round keeps a random prefix, possibly empty, and garbles up to 20 of its bytes; the
      // empty guard keeps the modulo from dividing by zero.
      std::string bytes = good.substr(0, random() % good.size());
      for (int k = 0; k < 20 && !bytes.empty(); ++k)
        bytes[random() % bytes.size()] = static_cast<char>(random());
      const std::string damaged = dir.File("damaged-" + name);
      WriteFile(damaged, bytes);
      const TOpened opened = DecodeAll(damaged, wma);
      if (opened.handle) {
        // 176400 bytes is one second of 44.1 kHz 16-bit stereo, so a damaged file must end within
        // 100 seconds of output instead of decoding without end.
        EXPECT_LT(opened.decoded, 100u * 176400) << name;
      }
    }
  }
}

// Every WAV kind that common tools write, made by sox and ffmpeg: the stream has the
// generated length (a block codec's padding left out), and its samples are those sox
// decodes, give or take one step of rounding from wider samples.
struct TWavKind {
  const char* name;
  std::string make;  // %s stands for the file
  DWORD flags, rate;
  // Sample frames the stream must deliver; its bytes are frames × output channels × output bytes
  // per sample.
  QWORD frames;
  // The peer that decodes the reference: sox, told the file's type (whatever its name), or
  // "ffmpeg" where sox misreads the file; none where our mix-down differs from theirs.
  const char* reference = "wav";
};

// Lets gtest name a failing parameter by its kind instead of dumping its bytes.
void PrintTo(const TWavKind& kind, std::ostream* out) { *out << kind.name; }

class AudioLayerWavKinds : public testing::TestWithParam<TWavKind> {};

std::string Sox(const std::string& options, double seconds) {
  return "sox -n " + options + " %s synth " + std::to_string(seconds) + " sine 440 vol 0.5";
}

// The lavfi sine source makes a mono tone at the given rate; the options pick the codec, the
// channels and the container.
std::string Ffmpeg(const std::string& options, int rate, double seconds) {
  return "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
         ":duration=" + std::to_string(seconds) + " " + options + " %s";
}

TEST_P(AudioLayerWavKinds, DecodesToItsLengthWithTheSamplesOfAPeerDecoder) {
  const TWavKind& kind = GetParam();
  TempDir dir;
  const std::string path = dir.File(std::string(kind.name) + ".wav");
  std::string command = kind.make;
  command.replace(command.find("%s"), 2, path);
  ASSERT_TRUE(RunTool(command)) << command;

  // The output width and channels follow from the flags: 8-bit only with BASS_SAMPLE_8BITS, else
  // 16-bit; mono only with BASS_SAMPLE_MONO, else stereo, so six channels come out as two.
  const bool eight_bit = kind.flags & BASS_SAMPLE_8BITS;
  const int channels = kind.flags & BASS_SAMPLE_MONO ? 1 : 2;
  const std::size_t frame_bytes = channels * (eight_bit ? 1 : 2);
  const HSTREAM stream =
      BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_MP3_SETPOS);
  ASSERT_NE(stream, 0u);
  DWORD rate = 0;
  BASS_ChannelGetAttributes(stream, &rate, nullptr, nullptr);
  EXPECT_EQ(rate, kind.rate);
  EXPECT_EQ(BASS_ChannelGetFlags(stream), kind.flags);
  EXPECT_EQ(BASS_StreamGetLength(stream), kind.frames * frame_bytes);
  std::string decoded;
  std::vector<char> buffer(4096 * 3);  // not a multiple of every frame size
  for (std::int32_t n; (n = BASS_ChannelGetData(stream, buffer.data(), buffer.size())) > 0;) {
    // Each read must hold whole frames, never part of one.
    EXPECT_EQ(n % frame_bytes, 0u);
    decoded.append(buffer.data(), n);
  }
  // Once the stream has ended, a further read reports -1.
  EXPECT_EQ(BASS_ChannelGetData(stream, buffer.data(), buffer.size()), -1);
  BASS_StreamFree(stream);
  EXPECT_EQ(decoded.size(), kind.frames * frame_bytes);
  // Kinds with no reference stop after the length checks.
  if (!kind.reference) return;

  const std::string reference = dir.File("reference.raw");
  const std::string peer = kind.reference;
  // The peer writes raw samples in the stream's own output form, unsigned 8-bit or signed 16-bit
  // little-endian, so the two compare position by position; sox -D turns dithering off so its
  // rounding stays plain.
  ASSERT_TRUE(RunTool(
      peer == "ffmpeg"
          ? "ffmpeg -v error -i " + path + (eight_bit ? " -f u8 " : " -f s16le ") + reference
          : "sox -D -t " + peer + " " + path +
                (eight_bit ? " -e unsigned -b 8" : " -e signed -b 16") + " -t raw " + reference));
  const std::string expected = ReadFile(reference);
  // The reference may be longer, for instance with a block codec's padding; only the decoded span
  // is compared.
  ASSERT_GE(expected.size(), decoded.size());
  const std::size_t sample_bytes = eight_bit ? 1 : 2;
  int worst = 0;
  for (std::size_t at = 0; at + sample_bytes <= decoded.size(); at += sample_bytes) {
    const auto sample = [&](const std::string& bytes) {
      return eight_bit ? int(std::uint8_t(bytes[at]))
                       : int(std::int16_t(std::uint8_t(bytes[at]) | bytes[at + 1] << 8));
    };
    worst = std::max(worst, std::abs(sample(decoded) - sample(expected)));
  }
  // No sample may be more than one step away from the peer's.
  EXPECT_LE(worst, 1);
  // A tone, not silence: the first samples differ from each other.
  EXPECT_NE(decoded.substr(0, 8), decoded.substr(8, 8));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AudioLayerWavKinds,
    testing::Values(
        TWavKind{"alaw_sox", Sox("-r 8000 -c 1 -e a-law", 0.5), BASS_SAMPLE_MONO, 8000, 4000},
        TWavKind{"ulaw_ffmpeg", Ffmpeg("-c:a pcm_mulaw -ac 2", 11025, 0.5), 0, 11025, 5513},
        // 4001 frames: the last block is padded, the fact chunk holds the true count.
        TWavKind{"ima_adpcm_sox", Sox("-r 8000 -c 1 -e ima-adpcm", 0.500125), BASS_SAMPLE_MONO,
                 8000, 4001},
        TWavKind{"ms_adpcm_sox", Sox("-r 8000 -c 2 -e ms-adpcm", 0.500125), 0, 8000, 4001},
        TWavKind{"pcm24_extensible_sox", Sox("-r 48000 -c 2 -b 24", 0.5), 0, 48000, 24000},
        TWavKind{"pcm32_ffmpeg", Ffmpeg("-c:a pcm_s32le", 22050, 0.5), BASS_SAMPLE_MONO, 22050,
                 11025},
        TWavKind{"float_ffmpeg", Ffmpeg("-c:a pcm_f32le -ac 2", 44100, 0.5), 0, 44100, 22050},
        TWavKind{"double_ffmpeg", Ffmpeg("-c:a pcm_f64le", 16000, 0.5), BASS_SAMPLE_MONO, 16000,
                 8000},
        TWavKind{"rf64_ffmpeg", Ffmpeg("-c:a pcm_s24le -rf64 always", 22050, 0.5), BASS_SAMPLE_MONO,
                 22050, 11025},
        TWavKind{"w64_sox", Sox("-r 44100 -c 2 -b 16 -t w64", 0.5), 0, 44100, 22050, "w64"},
        TWavKind{"w64_float_ffmpeg", Ffmpeg("-c:a pcm_f32le -ac 2 -f w64", 32000, 0.5), 0, 32000,
                 16000, "ffmpeg"},
        TWavKind{"pcm8_sox", Sox("-r 22050 -c 2 -b 8 -e unsigned-integer", 0.5), BASS_SAMPLE_8BITS,
                 22050, 11025},
        TWavKind{"pcm8_w64_sox", Sox("-r 22050 -c 1 -b 8 -e unsigned-integer -t w64", 0.5),
                 BASS_SAMPLE_MONO | BASS_SAMPLE_8BITS, 22050, 11025, "w64"},
        TWavKind{"six_channels_sox", Sox("-r 44100 -c 6 -b 16", 0.5), 0, 44100, 22050, nullptr}),
    [](const testing::TestParamInfo<TWavKind>& info) { return std::string(info.param.name); });

TEST(AudioLayer, FloatSamplesBeyondRangeClipAndNaNIsSilence) {
  TempDir dir;
  const float inf = std::numeric_limits<float>::infinity();
  const float samples[] = {std::nanf(""), inf, -inf, 2.f, -2.f, 0.5f, -0.5f, -std::nanf("")};
  // 0.5 maps to 0.5 × 32768 = 16384; values beyond ±1 and the infinities clip to the 16-bit ends,
  // and NaN of either sign gives 0.
  const std::int16_t expected[] = {0, 32767, -32768, 32767, -32768, 16384, -16384, 0};
  fixture::TWavHeader header;
  // Format 3 is IEEE float in a WAVE fmt chunk, here 32-bit mono.
  header.format = 3;
  header.channels = 1;
  header.bits = 32;
  // The RIFF size counts the 36 header bytes after its own field, plus the 32 bytes of samples.
  header.riff_size = 36 + sizeof samples;
  const std::string path = dir.File("nan.wav");
  WriteFile(path, fixture::Wav(header) +
                      std::string(reinterpret_cast<const char*>(samples), sizeof samples));
  const HSTREAM stream = BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u);
  std::int16_t decoded[16] = {};
  // Asking for 32 bytes returns only the 16 of the eight samples, so the stream ends right after
  // them.
  ASSERT_EQ(BASS_ChannelGetData(stream, decoded, sizeof decoded), std::int32_t(sizeof expected));
  BASS_StreamFree(stream);
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(decoded[i], expected[i]) << i;
}

TEST(AudioLayer, MpegTooShortForItsGaplessTrimIsDecodedWhole) {
  TempDir dir;
  const std::string wav = dir.File("short.wav"), mp3 = dir.File("short.mp3");
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 " + wav + " synth 0.0002 sine 440"));
  ASSERT_TRUE(RunTool("lame --quiet " + wav + " " + mp3));
  // The encoder's header states a padding longer than the two frames of audio.
  std::string bytes = ReadFile(mp3);
  const std::size_t tag = bytes.find("LAME");
  ASSERT_NE(tag, std::string::npos);
  // Past "LAME", bytes 21 to 23 hold a 12-bit delay and a 12-bit padding; setting the low nibble
  // of byte 22 and all of byte 23 makes the padding 0xFFF = 4095 samples, more than the 2 × 1152
  // samples of audio.
  bytes[tag + 22] = static_cast<char>(bytes[tag + 22] | 0x0F);
  bytes[tag + 23] = static_cast<char>(0xFF);
  WriteFile(mp3, bytes);
  const TOpened opened = DecodeAll(mp3);
  ASSERT_NE(opened.handle, 0u);
  EXPECT_EQ(opened.rate, 44100u);
  EXPECT_EQ(opened.length, 2u * 1152 * 4);  // two whole frames, nothing trimmed
  EXPECT_EQ(opened.decoded, opened.length);
}

// MP3 lengths: taken from the encoder's Xing/LAME header when the file holds the bytes that
// header states, else from a scan; exact either way (the stream delivers what it says).
struct TMp3LengthCase {
  const char* name;
  std::string lame_options;
  int channels, rate;
  double seconds;
  std::function<void(std::string&)> change;  // what is done to the file's bytes
  bool header_length;                        // whether the header's length is used
  bool whole_seconds;                        // whether the length is the source's, known
};

void PrintTo(const TMp3LengthCase& c, std::ostream* out) { *out << c.name; }

class AudioLayerMp3Length : public testing::TestWithParam<TMp3LengthCase> {};

TEST_P(AudioLayerMp3Length, IsExactFromTheHeaderOrFromAScan) {
  const TMp3LengthCase& c = GetParam();
  TempDir dir;
  const std::string wav = dir.File("src.wav"), mp3 = dir.File("tone.mp3");
  ASSERT_TRUE(
      MakeTone(wav, "-r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16",
               c.seconds));
  ASSERT_TRUE(RunTool("lame --quiet " + c.lame_options + " " + wav + " " + mp3));
  std::string bytes = ReadFile(mp3);
  if (c.change) c.change(bytes);
  WriteFile(mp3, bytes);

  // StatedStreamSizeMatches decides between the header's length and a scan; each case states which
  // one must be used.
  EXPECT_EQ(StatedStreamSizeMatches(mp3), c.header_length);
  const TOpened opened = DecodeAll(mp3);
  ASSERT_NE(opened.handle, 0u);
  EXPECT_EQ(opened.decoded, opened.length);
  // For vbr: 1.5 × 44100 = 66150 frames × 2 bytes × 2 channels = 264600 bytes.
  const QWORD source_bytes = QWORD(std::llround(c.seconds * c.rate)) * 2 * c.channels;
  // Only the cases that use the header get the source's exact length; a scan also counts the
  // encoder's delay and padding.
  if (c.whole_seconds) {
    EXPECT_EQ(opened.length, source_bytes);
  }
}

// cut_short keeps 60% of the bytes, audio_appended doubles the file and stated_size_off_by_one
// adds one zero byte 200 bytes before the end, so in each the file no longer holds exactly the
// bytes the header states.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AudioLayerMp3Length,
    testing::Values(
        TMp3LengthCase{"vbr", "-V 4", 2, 44100, 1.5, nullptr, true, true},
        TMp3LengthCase{"cbr_with_crc", "-b 128 -p", 2, 44100, 1.0, nullptr, true, true},
        TMp3LengthCase{"mpeg2_mono", "-V 6", 1, 22050, 1.2, nullptr, true, true},
        TMp3LengthCase{"with_id3_tags", "-V 4 --add-id3v2 --pad-id3v2 --tt Tone", 2, 44100, 1.0,
                       nullptr, true, true},
        // No header: the scan finds the length, the encoder's delay and padding included.
        TMp3LengthCase{"without_header", "-b 128 -t", 2, 44100, 1.0, nullptr, false, false},
        TMp3LengthCase{"cut_short", "-V 4", 2, 44100, 2.0,
                       [](std::string& b) { b.resize(b.size() * 6 / 10); }, false, false},
        TMp3LengthCase{"audio_appended", "-V 4", 2, 44100, 1.0, [](std::string& b) { b += b; },
                       false, false},
        TMp3LengthCase{"stated_size_off_by_one", "-V 4", 2, 44100, 1.0,
                       [](std::string& b) { b.insert(b.size() - 200, 1, '\0'); }, false, false}),
    [](const testing::TestParamInfo<TMp3LengthCase>& info) { return info.param.name; });

// Every read fills the chunk asked for, but the last: the progress and the messages run once
// per chunk of the size the batch asks for, whatever the source's own packets.
TEST(AudioLayer, EveryReadFillsTheChunkButTheLast) {
  TempDir dir;
  const std::string wav = dir.File("src.wav");
  ASSERT_TRUE(MakeTone(wav, "-r 44100 -c 2 -b 16", 2.0));
  // Sources with different packet sizes, a six-channel Ogg among them, are all read through
  // 10240-byte requests.
  const std::pair<std::string, std::string> makers[] = {
      {"tone.mp3", "lame --quiet " + wav + " "},
      {"tone.ogg", "oggenc -Q " + wav + " -o "},
      {"six.ogg", "sox " + wav + " -c 6 -t wav - | oggenc -Q - -o "},
      {"tone.wma", "ffmpeg -v error -i " + wav + " -c:a wmav2 "}};
  for (const auto& [name, command] : makers) {
    const std::string path = dir.File(name);
    ASSERT_TRUE(RunTool(command + path)) << name;
    const HSTREAM stream =
        name.ends_with(".wma")
            ? BASS_WMA_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE)
            : BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(stream, 0u) << name;
    std::vector<char> buffer(10240);
    std::vector<std::int32_t> reads;
    for (std::int32_t n; (n = BASS_ChannelGetData(stream, buffer.data(), buffer.size())) > 0;)
      reads.push_back(n);
    BASS_StreamFree(stream);
    // Two seconds of 16-bit stereo output is 352800 bytes, so more than two reads must be needed.
    ASSERT_GT(reads.size(), 2u) << name;
    // Every read but the last must be exactly 10240 bytes; the last may be shorter but not empty.
    for (std::size_t i = 0; i + 1 < reads.size(); ++i)
      ASSERT_EQ(reads[i], 10240) << name << " " << i;
    EXPECT_GT(reads.back(), 0) << name;
  }
}
