// The entry points of the encoder module "Vorbis.so". Encoders live in a table behind
// small handles; the program calls the module from its one thread.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/vorbis/VorbisRecords.h"
#include "platform/vorbis/VorbisStreamEncoder.h"

namespace {

// Both buffers of the caller: 16384 stereo frames of input, and room for far more Ogg bytes
// than that much audio yields together with the stream's headers.
constexpr std::uint32_t BufferSize = 65536;

std::map<std::uint32_t, std::unique_ptr<TVorbisStreamEncoder>>& Encoders() {
  static std::map<std::uint32_t, std::unique_ptr<TVorbisStreamEncoder>> encoders;
  return encoders;
}

TVorbisStreamEncoder* Find(std::uint32_t handle) {
  const auto it = Encoders().find(handle);
  return it == Encoders().end() ? nullptr : it->second.get();
}

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

TVorbisComments CommentsOf(const TVorbisEncTags& tags) {
  return {{"TITLE", TextOrEmpty(tags.Title)}, {"ARTIST", TextOrEmpty(tags.Artist)},
          {"ALBUM", TextOrEmpty(tags.Album)}, {"COMMENT", TextOrEmpty(tags.Comment)},
          {"GENRE", TextOrEmpty(tags.Genre)}, {"ENCODER", TextOrEmpty(tags.Encoder)}};
}

}  // namespace

// Declared through the shared signatures, so a definition that differs does not compile.
extern "C" TVbEncOpen vbEncOpen;
extern "C" TVbEncWrite vbEncWrite;
extern "C" TVbEncClose vbEncClose;

extern "C" std::int32_t vbEncOpen(const TVorbisEncFormat* format, const TVorbisEncTags* tags,
                                  std::uint32_t* nominal_bitrate, std::uint32_t* buffer_size,
                                  std::uint32_t* encoder) {
  if (!format || !tags || !nominal_bitrate || !buffer_size || !encoder) return VbBadArgument;
  *nominal_bitrate = *buffer_size = *encoder = 0;
  if (format->Size != sizeof(TVorbisEncFormat) || tags->Size != sizeof(TVorbisEncTags))
    return VbBadArgument;
  if (format->Channels < 1 || format->Channels > 2 || format->SampleRate == 0 ||
      !std::isfinite(format->Quality))
    return VbNotSupported;
  // The quality is libvorbis's own VBR scale, whose range ends at -0.1 and 1.0.
  const float quality = std::fmax(-0.1f, std::fmin(1.0f, format->Quality));
  auto stream =
      TVorbisStreamEncoder::Open(static_cast<int>(format->Channels),
                                 static_cast<long>(format->SampleRate), quality, CommentsOf(*tags));
  if (!stream) return VbNotSupported;
  static std::uint32_t next_handle = 0;
  do {
    ++next_handle;
  } while (next_handle == 0 || Encoders().count(next_handle));
  *nominal_bitrate = static_cast<std::uint32_t>(std::max(0L, stream->NominalBitrate()));
  Encoders().emplace(next_handle, std::move(stream));
  *buffer_size = BufferSize;
  *encoder = next_handle;
  return VbOk;
}

extern "C" std::int32_t vbEncWrite(std::uint32_t encoder, std::uint32_t sample_count,
                                   const void* pcm, void* output, std::uint32_t* output_length) {
  TVorbisStreamEncoder* stream = Find(encoder);
  if (!output_length) return VbBadArgument;
  *output_length = 0;
  if (!stream || !output || (sample_count > 0 && !pcm) || sample_count > BufferSize / 2 ||
      sample_count % stream->Channels() != 0)
    return VbBadArgument;
  stream->Encode(static_cast<const std::uint8_t*>(pcm), sample_count / stream->Channels());
  *output_length =
      static_cast<std::uint32_t>(stream->Take(static_cast<std::uint8_t*>(output), BufferSize));
  return VbOk;
}

extern "C" std::int32_t vbEncClose(std::uint32_t encoder, void* output,
                                   std::uint32_t* output_length) {
  const auto it = Encoders().find(encoder);
  if (!output_length) return VbBadArgument;
  *output_length = 0;
  if (it == Encoders().end() || !output) return VbBadArgument;
  const std::unique_ptr<TVorbisStreamEncoder> stream = std::move(it->second);
  Encoders().erase(it);
  stream->Finish();
  *output_length =
      static_cast<std::uint32_t>(stream->Take(static_cast<std::uint8_t*>(output), BufferSize));
  return stream->Queued() == 0 ? VbOk : VbOutputTooLarge;
}
