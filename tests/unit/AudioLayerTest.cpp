// The audio layer's decoding streams: formats delivered, lengths, and damaged files that
// must give no stream or a stream that ends, never a crash or a hang.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/audio/Bass.h"
#include "test_support.h"

namespace {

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
  BASS_ChannelGetAttributes(result.handle, &result.rate, nullptr, nullptr);
  std::vector<char> buffer(10240);
  for (std::int32_t n; (n = BASS_ChannelGetData(result.handle, buffer.data(), buffer.size())) > 0;)
    result.decoded += n;
  EXPECT_TRUE(BASS_StreamFree(result.handle));
  return result;
}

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
    command.replace(command.find("%s"), 2, path);
    ASSERT_TRUE(RunTool(command)) << command;
    const TOpened opened = DecodeAll(path);
    ASSERT_NE(opened.handle, 0u) << c.name;
    EXPECT_EQ(opened.flags, c.flags) << c.name;
    EXPECT_EQ(opened.rate, c.rate) << c.name;
    EXPECT_EQ(opened.length, c.bytes) << c.name;
    EXPECT_EQ(opened.decoded, c.bytes) << c.name;
  }
}

TEST(AudioLayer, NoStreamGivesMinusOneFromEveryCall) {
  char buffer[16];
  DWORD rate = 0;
  EXPECT_EQ(BASS_StreamCreateFile(false, "/nonexistent/file.mp3", 0, 0, 0), 0u);
  EXPECT_EQ(BASS_WMA_StreamCreateFile(false, "/nonexistent/file.wma", 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ChannelGetData(0, buffer, sizeof buffer), -1);
  EXPECT_EQ(BASS_StreamGetLength(0), static_cast<QWORD>(-1));
  EXPECT_FALSE(BASS_ChannelGetAttributes(0, &rate, nullptr, nullptr));
  EXPECT_FALSE(BASS_StreamFree(12345));
}

TEST(AudioLayer, DamagedWavHeadersAreRefusedOrEndCleanly) {
  TempDir dir;
  const std::string good_path = dir.File("good.wav");
  ASSERT_TRUE(MakeTone(good_path, "-r 8000 -c 2 -b 16"));
  const std::string good = ReadFile(good_path);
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
  cases.push_back({"fmt size past the end", mutated(16, 0xFFFFFFF0u), false});
  cases.push_back({"zero channels", mutated(20, 0x00000001u), false});
  cases.push_back({"zero block align", mutated(32, 0x00100000u), false});
  cases.push_back({"data size past the end", mutated(data + 4, 0xFFFFFFFFu), true});
  cases.push_back({"cut inside the header", good.substr(0, 30), false});
  cases.push_back({"cut inside a frame", good.substr(0, data + 8 + 4001), true});
  cases.push_back({"no data chunk", good.substr(0, data), false});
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
    if (std::string(c.name) != "random bytes in the chunks") {
      EXPECT_EQ(opened.handle != 0, c.opens) << c.name;
    }
    if (opened.handle) {
      EXPECT_LE(opened.decoded, c.bytes.size()) << c.name;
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
      std::string bytes = good.substr(0, random() % good.size());
      for (int k = 0; k < 20 && !bytes.empty(); ++k)
        bytes[random() % bytes.size()] = static_cast<char>(random());
      const std::string damaged = dir.File("damaged-" + name);
      WriteFile(damaged, bytes);
      const TOpened opened = DecodeAll(damaged, wma);
      if (opened.handle) {
        EXPECT_LT(opened.decoded, 100u * 176400) << name;
      }
    }
  }
}
