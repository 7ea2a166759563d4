/*
 * Decides whether a file holds MPEG audio and derives its average bitrate and play time. ReadInfo
 * reads the ID3v2 tag, then the ID3v1 tag, then ReadFrames, which needs the ID3v2 tag size to
 * start its first window right after that tag. FindFrame scans a window for a header confirmed by
 * a second header one frame length later, and reads any Xing or VBRI header inside the first
 * frame. BitRate, Duration and IsValid then work only from the stored frame, the VBR data, the
 * file length and the two tag sizes.
 */
#include "readers/MPEGaudio.h"

#include <cmath>

#include "readers/FileBytes.h"

namespace {
// Twice the longest frame: a frame found near the middle still has room for the next
// header.
constexpr std::size_t kWindowSize = 3458;
// Headers are sought only in the first half of the window, so kWindowSize - 4 - pos in FindFrame
// never drops below 1725 and cannot wrap.
constexpr std::size_t kLastCandidate = 1729;
constexpr double kShortestDuration = 0.1;
constexpr int kMinBitRate = 8, kMaxBitRate = 448;

// Version codes come from bits 4-3 of the second header byte, layer codes from bits 2-1.
enum Version : std::uint8_t { kMpeg25 = 0, kReservedVersion = 1, kMpeg2 = 2, kMpeg1 = 3 };
enum Layer : std::uint8_t { kReservedLayer = 0, kLayer3 = 1, kLayer2 = 2, kLayer1 = 3 };
constexpr std::uint8_t kSingleChannel = 3;

// kbit/s by version code, layer code and bitrate index; 0 where the combination is invalid.
constexpr std::uint16_t kBitRates[4][4][16] = {
    {{0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    {{0}, {0}, {0}, {0}},
    {{0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    {{0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}}};

// Hz by version code and sample-rate index; 0 where invalid.
constexpr std::uint32_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

// The first guard keeps pos + 3 inside the window. The rest checks the 11 sync bits and rejects a
// reserved version, a reserved layer, bitrate index 0 or 15, sample-rate index 3 and emphasis
// value 2.
bool IsFrameHeader(TByteSpan window, std::size_t pos) {
  if (kWindowSize - 4 < pos || window.size() < kWindowSize) return false;
  const std::uint8_t b1 = window[pos + 1], b2 = window[pos + 2], b3 = window[pos + 3];
  return window[pos] == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != kReservedVersion &&
         ((b1 >> 1) & 3) != kReservedLayer && (b2 >> 4) != 0 && (b2 >> 4) != 15 &&
         ((b2 >> 2) & 3) != 3 && (b3 & 3) != 2;
}

// Does no checks of its own, so it is called only after IsFrameHeader accepted pos.
TMPEGFrameInfo DecodeHeader(TByteSpan window, std::size_t pos) {
  TMPEGFrameInfo frame;
  frame.Position = static_cast<std::int32_t>(pos);
  frame.VersionID = (window[pos + 1] >> 3) & 3;
  frame.LayerID = (window[pos + 1] >> 1) & 3;
  frame.BitRateID = window[pos + 2] >> 4;
  frame.SampleRateID = (window[pos + 2] >> 2) & 3;
  frame.Padding = (window[pos + 2] & 2) != 0;
  frame.ModeID = window[pos + 3] >> 6;
  return frame;
}

std::uint16_t TableBitRate(const TMPEGFrameInfo& frame) {
  return kBitRates[frame.VersionID & 3][frame.LayerID & 3][frame.BitRateID & 15];
}

std::uint32_t FrameSampleRate(const TMPEGFrameInfo& frame) {
  return kSampleRates[frame.VersionID & 3][frame.SampleRateID & 3];
}

// A frame holds coefficient x 8 samples.
std::uint32_t Coefficient(const TMPEGFrameInfo& frame) {
  if (frame.VersionID == kMpeg1) return frame.LayerID == kLayer1 ? 48 : 144;
  return frame.LayerID == kLayer1 ? 24 : frame.LayerID == kLayer2 ? 144 : 72;
}

std::uint32_t PaddingBytes(const TMPEGFrameInfo& frame) {
  if (!frame.Padding) return 0;
  return frame.LayerID == kLayer1 ? 4 : 1;
}

// Integer division truncates: MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128 * 1000 /
// 44100 = 417 bytes, or 418 with padding.
std::size_t FrameLength(const TMPEGFrameInfo& frame) {
  const std::uint32_t rate = FrameSampleRate(frame);
  if (rate == 0) return 0;
  return Coefficient(frame) * TableBitRate(frame) * 1000u / rate + PaddingBytes(frame);
}

// Skips the 4-byte header and the side information, whose size depends on the version and on mono
// versus the other modes.
std::size_t VBRHeaderOffset(const TMPEGFrameInfo& frame) {
  const bool mono = frame.ModeID == kSingleChannel;
  if (frame.VersionID == kMpeg1) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

// The Xing header's flags say which of its numbers are present, in this order.
constexpr std::uint32_t kXingFrames = 1, kXingBytes = 2;

// A number that would run past the window reads as 0, while vbr.Found still stays true.
TVBRData ReadVBRHeader(TByteSpan window, const TMPEGFrameInfo& frame) {
  TVBRData vbr;
  const std::size_t at = static_cast<std::size_t>(frame.Position) + VBRHeaderOffset(frame);
  if (BytesAre(window, at, "Xing")) {
    const auto flags = BigEndian32(window, at + 4);
    // Unreadable flags count as no VBR header at all.
    if (!flags) return {};
    std::size_t next = at + 8;
    vbr.Found = true;
    if (*flags & kXingFrames) {
      vbr.Frames = static_cast<std::int32_t>(BigEndian32(window, next).value_or(0));
      next += 4;
    }
    if (*flags & kXingBytes)
      vbr.Bytes = static_cast<std::int32_t>(BigEndian32(window, next).value_or(0));
  } else if (BytesAre(window, at, "VBRI")) {
    vbr.Found = true;
    vbr.Bytes = static_cast<std::int32_t>(BigEndian32(window, at + 10).value_or(0));
    vbr.Frames = static_cast<std::int32_t>(BigEndian32(window, at + 14).value_or(0));
  }
  return vbr;
}

// The first position holding a frame header that is followed, one frame length later and
// still inside the window, by another header.
bool FindFrame(TByteSpan window, TMPEGFrameInfo& frame, TVBRData& vbr) {
  for (std::size_t pos = 0; pos <= kLastCandidate; ++pos) {
    if (!IsFrameHeader(window, pos)) continue;
    const TMPEGFrameInfo candidate = DecodeHeader(window, pos);
    const std::size_t length = FrameLength(candidate);
    // The length bound keeps pos + length at or below kWindowSize - 4, so the second IsFrameHeader
    // call can pass its own guard.
    if (length == 0 || length > kWindowSize - 4 - pos || !IsFrameHeader(window, pos + length))
      continue;
    frame = candidate;
    frame.Found = true;
    vbr = ReadVBRHeader(window, frame);
    return true;
  }
  return false;
}

// Up to one window of bytes from `offset`; the rest of the window stays zero.
bool ReadWindow(const TFileBytes& file, std::uint64_t offset, TBytes& window, bool& filled) {
  // A read near the end of the file may return fewer bytes. The zero padding lets IsFrameHeader's
  // size check pass, and a zero byte never matches the sync.
  if (!file.ReadAt(offset, kWindowSize, window)) return false;
  filled = window.size() == kWindowSize;
  window.resize(kWindowSize, 0);
  return true;
}
}  // namespace

TMPEGaudio::TMPEGaudio() { Reset(); }

void TMPEGaudio::Reset() {
  file_length_ = 0;
  vbr_ = {};
  frame_ = {};
  id3v1_.Clear();
  id3v2_.Clear();
}

bool TMPEGaudio::ReadInfo(const std::string& path) {
  Reset();
  // The && chain stops at the first failed read, and ReadFrames runs last because it needs the
  // ID3v2 tag size.
  const bool read = id3v2_.ReadTag(path) && id3v1_.ReadTag(path) && ReadFrames(path);
  // Tags without audio do not make an MPEG file.
  if (!frame_.Found) Reset();
  // This can be true even after a reset, so callers judge the file by IsValid.
  return read;
}

bool TMPEGaudio::ReadFrames(const std::string& path) {
  const TFileBytes file(path);
  if (!file.IsOpen()) return false;
  file_length_ = static_cast<std::int64_t>(file.Size());
  const std::int64_t tag_size = id3v2_.TagSize();
  TBytes window;
  bool filled = false;
  if (!ReadWindow(file, static_cast<std::uint64_t>(tag_size), window, filled)) return false;
  // When the first window was not full, the file ended inside it, and a second search could only
  // look at the same bytes.
  if (FindFrame(window, frame_, vbr_) || !filled) return true;
  // Garbage after the tag: try once more halfway into the file.
  if (!ReadWindow(file, static_cast<std::uint64_t>((file_length_ - tag_size) / 2), window, filled))
    return false;
  FindFrame(window, frame_, vbr_);
  return true;
}

std::uint32_t TMPEGaudio::SampleRate() const { return frame_.Found ? FrameSampleRate(frame_) : 0; }

std::uint16_t TMPEGaudio::BitRate() const {
  if (!frame_.Found) return 0;
  if (!vbr_.Found || vbr_.Frames <= 0) return TableBitRate(frame_);
  // The first frame's padding is taken off every average frame, as if all frames were padded
  // alike.
  const double bytes_per_frame =
      static_cast<double>(vbr_.Bytes) / vbr_.Frames - PaddingBytes(frame_);
  // For 1000 frames and 417000 bytes at MPEG 1 Layer III and 44100 Hz: 417 * 44100 / 144 / 1000 =
  // 127.7, rounded to 128.
  const double kbps = bytes_per_frame * FrameSampleRate(frame_) / Coefficient(frame_) / 1000;
  // Ties go to the even number (the default rounding mode); the low 16 bits are kept.
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(std::nearbyint(kbps)) & 0xFFFF);
}

double TMPEGaudio::Duration() const {
  if (!frame_.Found) return 0;
  // For 1000 frames of 1152 samples at 44100 Hz this gives 26.1 s. The rate is never 0 here,
  // because the found frame passed IsFrameHeader.
  if (vbr_.Found && vbr_.Frames > 0)
    return static_cast<double>(vbr_.Frames) * Coefficient(frame_) * 8 / FrameSampleRate(frame_);
  const std::int64_t id3v1_size = id3v1_.TagFound() ? 128 : 0;
  // The audio is taken as every byte not in the tags or before the frame. At 128 kbit/s, 4,000,000
  // such bytes give 4000000 / 128 / 1000 * 8 = 250 s.
  const std::int64_t audio = file_length_ - id3v2_.TagSize() - id3v1_size - frame_.Position;
  return static_cast<double>(audio) / TableBitRate(frame_) / 1000 * 8;
}

bool TMPEGaudio::IsValid() const {
  const std::uint16_t bitrate = BitRate();
  return frame_.Found && bitrate >= kMinBitRate && bitrate <= kMaxBitRate &&
         Duration() >= kShortestDuration;
}
