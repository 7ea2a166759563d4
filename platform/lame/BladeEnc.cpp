#include "platform/lame/BladeEnc.h"

#include <lame/lame.h>

#include <cstdarg>
#include <cstring>
#include <memory>

#include "platform/HandleTable.h"

namespace {

// Version of this encoder layer, reported as the "library file" version.
constexpr std::uint8_t LayerMajorVersion = 1;
constexpr std::uint8_t LayerMinorVersion = 0;

// The largest MP3 frame: 144 x 320000 / 32000 bytes (MPEG-1 at 32 kHz), as many as
// 72 x 160000 / 8000 (MPEG-2.5 at 8 kHz), plus the padding byte.
constexpr std::uint64_t LargestFrameBytes = 1441;

struct TLameDeleter {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using TLamePtr = std::unique_ptr<lame_global_flags, TLameDeleter>;

struct TEncoderStream {
  TLamePtr Lame;
  int Channels = 2;
  std::uint32_t ChunkSamples = 0;  // all channels together
  std::uint32_t BufferSize = 0;
};

// Open streams by handle, so a stale or made-up handle is refused instead of followed.
THandleTable<HBE_STREAM, TEncoderStream>& Streams() {
  static THandleTable<HBE_STREAM, TEncoderStream> streams;
  return streams;
}

TEncoderStream* FindStream(HBE_STREAM handle) { return Streams().Find(handle); }

// The encoder's console messages have no place in a desktop program.
void Silent(const char*, va_list) {}

bool IsTrue(std::int32_t value) { return value != 0; }

bool SetMode(lame_global_flags* lame, std::int32_t mode) {
  switch (mode) {
    case BE_MP3_MODE_STEREO:
      lame_set_mode(lame, STEREO);
      break;
    case BE_MP3_MODE_JSTEREO:
      lame_set_mode(lame, JOINT_STEREO);
      break;
    case BE_MP3_MODE_DUALCHANNEL:
      lame_set_mode(lame, DUAL_CHANNEL);
      break;
    case BE_MP3_MODE_MONO:
      lame_set_mode(lame, MONO);
      break;
    default:
      return false;
  }
  lame_set_num_channels(lame, mode == BE_MP3_MODE_MONO ? 1 : 2);
  return true;
}

// The presets pick the encoder's speed/quality trade-off (0 best, 9 fastest).
bool SetPreset(lame_global_flags* lame, std::int32_t preset) {
  switch (preset) {
    case LQP_NORMAL_QUALITY:
      lame_set_quality(lame, 5);
      break;
    case LQP_LOW_QUALITY:
      lame_set_quality(lame, 7);
      break;
    case LQP_HIGH_QUALITY:
      lame_set_quality(lame, 2);
      break;
    case LQP_VOICE_QUALITY:
      lame_set_quality(lame, 5);
      lame_set_lowpassfreq(lame, 12000);
      break;
    default:
      return false;
  }
  return true;
}

bool SetBitrates(lame_global_flags* lame, const BE_CONFIG& config) {
  const std::int32_t method = IsTrue(config.bEnableVBR) ? config.nVbrMethod : VBR_METHOD_NONE;
  switch (method) {
    case VBR_METHOD_NONE:
      lame_set_VBR(lame, vbr_off);
      lame_set_brate(lame, static_cast<int>(config.dwBitrate));
      return true;
    case VBR_METHOD_DEFAULT:
      lame_set_VBR(lame, vbr_default);
      break;
    case VBR_METHOD_OLD:
      lame_set_VBR(lame, vbr_rh);
      break;
    case VBR_METHOD_NEW:
    case VBR_METHOD_MTRH:
      lame_set_VBR(lame, vbr_mtrh);
      break;
    case VBR_METHOD_ABR:
      lame_set_VBR(lame, vbr_abr);
      lame_set_VBR_mean_bitrate_kbps(lame, static_cast<int>(config.dwVbrAbr_bps / 1000));
      break;
    default:
      return false;
  }
  lame_set_VBR_q(lame, config.nVBRQuality);
  // The configured bitrate is a floor every frame keeps, not a hint.
  lame_set_VBR_min_bitrate_kbps(lame, static_cast<int>(config.dwBitrate));
  lame_set_VBR_hard_min(lame, 1);
  lame_set_VBR_max_bitrate_kbps(lame, static_cast<int>(config.dwMaxBitrate));
  return true;
}

// Everything the record carries, handed to a fresh encoder; false for a value it refuses.
bool Configure(lame_global_flags* lame, const BE_CONFIG& config) {
  lame_set_errorf(lame, Silent);
  lame_set_debugf(lame, Silent);
  lame_set_msgf(lame, Silent);
  if (config.dwSampleRate == 0) return false;
  lame_set_in_samplerate(lame, static_cast<int>(config.dwSampleRate));
  if (config.dwReSampleRate != 0)
    lame_set_out_samplerate(lame, static_cast<int>(config.dwReSampleRate));
  // dwMpegVersion needs no setting: the encoder derives the MPEG version from the output
  // rate, so MPEG-1 requested at 22050 Hz gives MPEG-2, the only version with that rate.
  // dwPsyModel has nothing to choose from: the encoder has one psychoacoustic model.
  if (!SetMode(lame, config.nMode) || !SetPreset(lame, config.nPreset) ||
      !SetBitrates(lame, config))
    return false;
  // A direct quality choice counts only with its complement beside it, so stray bytes
  // in an old record are not taken for one.
  const unsigned low = config.nQuality & 0xFFu;
  const unsigned high = config.nQuality >> 8;
  if (config.nQuality != 0 && high == (~low & 0xFFu) && low <= 9)
    lame_set_quality(lame, static_cast<int>(low));
  if (config.dwEmphasis > 3) return false;
  lame_set_emphasis(lame, static_cast<int>(config.dwEmphasis));
  lame_set_extension(lame, IsTrue(config.bPrivate));
  lame_set_error_protection(lame, IsTrue(config.bCRC));
  lame_set_copyright(lame, IsTrue(config.bCopyright));
  lame_set_original(lame, IsTrue(config.bOriginal));
  lame_set_bWriteVbrTag(lame, IsTrue(config.bWriteVBRHeader));
  lame_set_disable_reservoir(lame, IsTrue(config.bNoRes));
  lame_set_strict_ISO(lame, IsTrue(config.bStrictIso));
  return lame_init_params(lame) >= 0;
}

// "Mmm dd yyyy" of the build into the record's date fields.
void SetBuildDate(BE_VERSION& version) {
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(date, months + 3 * m, 3) == 0)
      version.byMonth = static_cast<std::uint8_t>(m + 1);
  const int day_tens = date[4] == ' ' ? 0 : date[4] - '0';
  version.byDay = static_cast<std::uint8_t>(day_tens * 10 + (date[5] - '0'));
  int year = 0;
  for (int i = 7; i < 11; ++i) year = year * 10 + (date[i] - '0');
  version.wYear = static_cast<std::uint16_t>(year);
}

}  // namespace

void beVersion(BE_VERSION* version) {
  if (!version) return;
  std::memset(version, 0, sizeof *version);
  lame_version_t engine;
  get_lame_version_numerical(&engine);
  version->byDLLMajorVersion = LayerMajorVersion;
  version->byDLLMinorVersion = LayerMinorVersion;
  version->byMajorVersion = static_cast<std::uint8_t>(engine.major);
  version->byMinorVersion = static_cast<std::uint8_t>(engine.minor);
  version->byAlphaLevel = static_cast<std::uint8_t>(engine.alpha);
  version->byBetaLevel = static_cast<std::uint8_t>(engine.beta);
  SetBuildDate(*version);
  std::strncpy(version->zHomepage, get_lame_url(), sizeof version->zHomepage - 1);
}

BE_ERR beInitStream(const BE_CONFIG* config, std::uint32_t* samples, std::uint32_t* buffer_size,
                    HBE_STREAM* stream) {
  if (!config || !samples || !buffer_size || !stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  if (config->dwConfig != BE_CONFIG_LAME || config->dwStructVersion < 1 ||
      config->dwStructSize != sizeof(BE_CONFIG))
    return BE_ERR_INVALID_FORMAT;
  auto encoder = std::make_unique<TEncoderStream>();
  encoder->Lame.reset(lame_init());
  if (!encoder->Lame) return BE_ERR_NO_MORE_HANDLES;
  if (!Configure(encoder->Lame.get(), *config)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  encoder->Channels = lame_get_num_channels(encoder->Lame.get());
  const int frame = lame_get_framesize(encoder->Lame.get());
  encoder->ChunkSamples = static_cast<std::uint32_t>(frame * encoder->Channels);
  // One call's worst case: every frame the chunk can complete after resampling up (with
  // one held back from the call before) at the largest frame any rate allows, plus the
  // 7200 bytes the encoder asks to keep free. The encoder's rule of thumb of 1.25 bytes a
  // sample does not hold at low rates with high bitrates.
  const std::uint64_t in_rate =
      static_cast<std::uint64_t>(lame_get_in_samplerate(encoder->Lame.get()));
  const std::uint64_t out_rate =
      static_cast<std::uint64_t>(lame_get_out_samplerate(encoder->Lame.get()));
  const std::uint64_t frames_per_chunk = (out_rate + in_rate - 1) / in_rate + 2;
  encoder->BufferSize = static_cast<std::uint32_t>(frames_per_chunk * LargestFrameBytes + 7200);

  *samples = encoder->ChunkSamples;
  *buffer_size = encoder->BufferSize;
  *stream = Streams().Add(std::move(encoder));
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t count, const std::int16_t* samples,
                     std::uint8_t* output, std::uint32_t* output_bytes) {
  TEncoderStream* encoder = FindStream(stream);
  if (!encoder) return BE_ERR_INVALID_HANDLE;
  if (!output || !output_bytes || (count > 0 && !samples)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  // The output buffer is sized for one chunk: more samples could not be encoded into it.
  if (count > encoder->ChunkSamples || count % encoder->Channels != 0)
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  const int frames = static_cast<int>(count / encoder->Channels);
  const int size = static_cast<int>(encoder->BufferSize);
  // lame_encode_buffer takes non-const samples but only reads them.
  short* pcm = const_cast<short*>(samples);
  const int written =
      encoder->Channels == 1
          ? lame_encode_buffer(encoder->Lame.get(), pcm, pcm, frames, output, size)
          : lame_encode_buffer_interleaved(encoder->Lame.get(), pcm, frames, output, size);
  if (written < 0) return BE_ERR_BUFFER_TOO_SMALL;
  *output_bytes = static_cast<std::uint32_t>(written);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t* output, std::uint32_t* output_bytes) {
  TEncoderStream* encoder = FindStream(stream);
  if (!encoder) return BE_ERR_INVALID_HANDLE;
  if (!output || !output_bytes) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  const int written =
      lame_encode_flush(encoder->Lame.get(), output, static_cast<int>(encoder->BufferSize));
  if (written < 0) return BE_ERR_BUFFER_TOO_SMALL;
  *output_bytes = static_cast<std::uint32_t>(written);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beCloseStream(HBE_STREAM stream) {
  return Streams().Remove(stream) ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_HANDLE;
}

BE_ERR beGetVBRHeaderFrame(HBE_STREAM stream, std::uint8_t* buffer, std::uint32_t* size) {
  TEncoderStream* encoder = FindStream(stream);
  if (!encoder) return BE_ERR_INVALID_HANDLE;
  if (!size || (*size > 0 && !buffer)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  const std::size_t length = lame_get_lametag_frame(encoder->Lame.get(), buffer, *size);
  if (length > *size) {
    *size = static_cast<std::uint32_t>(length);
    return BE_ERR_BUFFER_TOO_SMALL;
  }
  *size = static_cast<std::uint32_t>(length);
  return BE_ERR_SUCCESSFUL;
}
