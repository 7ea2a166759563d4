#pragma once
// The MP3 encoder layer: a BladeEnc-style interface of five operations over libmp3lame.
// The records keep the byte layouts the interface defines (packed, little-endian), so a
// configuration can be built and checked byte by byte.
#include <cstddef>
#include <cstdint>

using BE_ERR = std::uint32_t;
using HBE_STREAM = std::uint32_t;  // 0 is never a stream

inline constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;             // not a LAME configuration
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;  // a value the encoder refuses
inline constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
inline constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
inline constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;

inline constexpr std::uint32_t BE_CONFIG_LAME = 256;

inline constexpr std::int32_t BE_MP3_MODE_STEREO = 0;
inline constexpr std::int32_t BE_MP3_MODE_JSTEREO = 1;
inline constexpr std::int32_t BE_MP3_MODE_DUALCHANNEL = 2;
inline constexpr std::int32_t BE_MP3_MODE_MONO = 3;

inline constexpr std::int32_t LQP_NORMAL_QUALITY = 0;
inline constexpr std::int32_t LQP_LOW_QUALITY = 1;
inline constexpr std::int32_t LQP_HIGH_QUALITY = 2;
inline constexpr std::int32_t LQP_VOICE_QUALITY = 3;

// Values of nVbrMethod; with bEnableVBR set, 0 picks the encoder's default VBR method.
inline constexpr std::int32_t VBR_METHOD_NONE = -1;
inline constexpr std::int32_t VBR_METHOD_DEFAULT = 0;
inline constexpr std::int32_t VBR_METHOD_OLD = 1;
inline constexpr std::int32_t VBR_METHOD_NEW = 2;
inline constexpr std::int32_t VBR_METHOD_MTRH = 3;
inline constexpr std::int32_t VBR_METHOD_ABR = 4;

#pragma pack(push, 1)
// The configuration handed to beInitStream, LAME variant: 331 bytes. Booleans are 32-bit,
// any non-zero value meaning true.
struct BE_CONFIG {
  std::uint32_t dwConfig;         // BE_CONFIG_LAME
  std::uint32_t dwStructVersion;  // 1
  std::uint32_t dwStructSize;     // sizeof(BE_CONFIG)
  std::uint32_t dwSampleRate;     // input rate in Hz
  std::uint32_t dwReSampleRate;   // output rate in Hz; 0 lets the encoder choose
  std::int32_t nMode;             // BE_MP3_MODE_*
  std::uint32_t dwBitrate;        // kbit/s; the minimum with VBR
  std::uint32_t dwMaxBitrate;     // kbit/s, VBR only
  std::int32_t nPreset;           // LQP_*
  std::uint32_t dwMpegVersion;
  std::uint32_t dwPsyModel;
  std::uint32_t dwEmphasis;  // 0 none, 1 50/15 µs, 3 CCITT J.17
  std::int32_t bPrivate;
  std::int32_t bCRC;
  std::int32_t bCopyright;
  std::int32_t bOriginal;
  std::int32_t bWriteVBRHeader;
  std::int32_t bEnableVBR;
  std::int32_t nVBRQuality;    // 0 best to 9
  std::uint32_t dwVbrAbr_bps;  // mean bitrate in bit/s for VBR_METHOD_ABR
  std::int32_t nVbrMethod;     // VBR_METHOD_*
  std::int32_t bNoRes;         // no bit reservoir
  std::int32_t bStrictIso;
  std::uint16_t nQuality;  // low byte 0-9 with its complement in the high byte, or 0
  std::uint8_t btReserved[237];
};

// The version record beVersion fills: 265 bytes.
struct BE_VERSION {
  std::uint8_t byDLLMajorVersion;  // this encoder layer
  std::uint8_t byDLLMinorVersion;
  std::uint8_t byMajorVersion;  // the encoding engine
  std::uint8_t byMinorVersion;
  std::uint8_t byDay;  // build date of the layer
  std::uint8_t byMonth;
  std::uint16_t wYear;
  char zHomepage[129];  // zero-terminated
  std::uint8_t byAlphaLevel;
  std::uint8_t byBetaLevel;
  std::uint8_t byMMXEnabled;
  std::uint8_t btReserved[125];
};
#pragma pack(pop)

static_assert(sizeof(BE_CONFIG) == 331);
static_assert(offsetof(BE_CONFIG, dwSampleRate) == 12);
static_assert(offsetof(BE_CONFIG, nMode) == 20);
static_assert(offsetof(BE_CONFIG, dwBitrate) == 24);
static_assert(offsetof(BE_CONFIG, nPreset) == 32);
static_assert(offsetof(BE_CONFIG, dwMpegVersion) == 36);
static_assert(offsetof(BE_CONFIG, bPrivate) == 48);
static_assert(offsetof(BE_CONFIG, bWriteVBRHeader) == 64);
static_assert(offsetof(BE_CONFIG, nVBRQuality) == 72);
static_assert(offsetof(BE_CONFIG, dwVbrAbr_bps) == 76);
static_assert(offsetof(BE_CONFIG, nQuality) == 92);
static_assert(offsetof(BE_CONFIG, btReserved) == 94);
static_assert(sizeof(BE_VERSION) == 265);
static_assert(offsetof(BE_VERSION, zHomepage) == 8);
static_assert(offsetof(BE_VERSION, byAlphaLevel) == 137);

void beVersion(BE_VERSION* version);
// Opens an encoder stream. On success: *samples = 16-bit samples (all channels
// together) that one beEncodeChunk takes at most, *buffer_size = the output buffer every
// call needs, *stream = the new stream.
BE_ERR beInitStream(const BE_CONFIG* config, std::uint32_t* samples, std::uint32_t* buffer_size,
                    HBE_STREAM* stream);
// Encodes count interleaved 16-bit samples (all channels together, at most the chunk
// size); *output_bytes = MP3 bytes placed in output, which may be 0.
BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t count, const std::int16_t* samples,
                     std::uint8_t* output, std::uint32_t* output_bytes);
// Flushes the encoder: the last frames into output.
BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t* output, std::uint32_t* output_bytes);
BE_ERR beCloseStream(HBE_STREAM stream);

// The finished VBR/Info header frame that belongs over the first frame of the stream's
// output, once the stream is flushed (or given up). *size holds the buffer's capacity on
// entry and the frame's length on return: 0 when the stream writes no such header;
// BE_ERR_BUFFER_TOO_SMALL with the length needed when it does not fit.
// The classic interface rewrote a named file from hidden library state; the caller here
// already holds the open output file and the stream, so the frame is handed over instead.
BE_ERR beGetVBRHeaderFrame(HBE_STREAM stream, std::uint8_t* buffer, std::uint32_t* size);
