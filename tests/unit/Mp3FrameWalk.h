#pragma once
// Test helpers for encoder output: a walk over MPEG audio Layer III frame headers, read
// straight from the standard's bit layout, and tone/WAV fixtures to encode.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct TMp3Frame {
  int Version = 0;  // 1, 2, or 25 for MPEG-2.5
  bool Crc = false;
  int Bitrate = 0;  // kbit/s
  int SampleRate = 0;
  bool Private = false;
  int Mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  bool Copyright = false;
  bool Original = false;
  std::size_t Offset = 0;
  std::size_t Length = 0;
};

// One Layer III header at pos; false when the bytes there are not one.
inline bool ReadMp3Frame(const std::string& bytes, std::size_t pos, TMp3Frame& frame) {
  if (pos > bytes.size() || bytes.size() - pos < 4) return false;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
  if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0 || ((b(1) >> 1) & 3) != 1) return false;
  // One two-row table: GCC 12 with AddressSanitizer miscompiles a choice between two arrays.
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[3] = {44100, 48000, 32000};
  const int version_bits = (b(1) >> 3) & 3;
  if (version_bits == 1) return false;
  frame.Version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
  const int rate_index = (b(2) >> 2) & 3;
  if (rate_index == 3) return false;
  frame.SampleRate = kRates[rate_index] / (frame.Version == 1 ? 1 : frame.Version == 2 ? 2 : 4);
  frame.Bitrate = kBitrates[frame.Version == 1 ? 0 : 1][b(2) >> 4];
  if (frame.Bitrate == 0) return false;
  frame.Crc = (b(1) & 1) == 0;
  frame.Private = (b(2) & 1) != 0;
  frame.Mode = b(3) >> 6;
  frame.Copyright = (b(3) & 8) != 0;
  frame.Original = (b(3) & 4) != 0;
  const int padding = (b(2) >> 1) & 1;
  frame.Length = static_cast<std::size_t>(
      (frame.Version == 1 ? 144000 : 72000) * frame.Bitrate / frame.SampleRate + padding);
  frame.Offset = pos;
  return true;
}

// The frames from the start of the file up to the first bytes that are not one.
inline std::vector<TMp3Frame> Mp3Frames(const std::string& bytes) {
  std::vector<TMp3Frame> frames;
  TMp3Frame frame;
  std::size_t pos = 0;
  while (ReadMp3Frame(bytes, pos, frame) && bytes.size() - pos >= frame.Length) {
    frames.push_back(frame);
    pos += frame.Length;
  }
  return frames;
}

// "Xing", "Info" or "" for the VBR header tag in the first frame.
inline std::string VBRHeaderTag(const std::string& bytes, const TMp3Frame& first) {
  const std::size_t side_info =
      first.Version == 1 ? (first.Mode == 3 ? 17 : 32) : (first.Mode == 3 ? 9 : 17);
  // Encoders and players alike put it right after the side information, leaving no room
  // for a CRC even when the frame says it has one.
  const std::size_t at = first.Offset + 4 + side_info;
  if (at + 4 > bytes.size()) return "";
  const std::string tag = bytes.substr(at, 4);
  return tag == "Xing" || tag == "Info" ? tag : "";
}

// Interleaved 16-bit samples of a tone at half scale.
inline std::vector<std::int16_t> Tone(unsigned rate, unsigned channels, double seconds,
                                      double freq = 440.0) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<std::int16_t> pcm(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (unsigned c = 0; c < channels; ++c)
      pcm[i * channels + c] =
          static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * freq * double(i) / rate));
  return pcm;
}

// A PCM WAV file of the given samples (16-bit) or bytes (8-bit, unsigned).
inline std::string WavBytes(unsigned rate, unsigned channels, unsigned bits,
                            const std::string& data) {
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  const unsigned align = channels * bits / 8;
  return "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) +
         le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) +
         le(bits, 2) + "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

inline std::string PcmBytes(const std::vector<std::int16_t>& pcm) {
  return std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
}
