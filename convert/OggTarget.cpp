// The OGG target: the source's PCM through the encoder module "Vorbis.so"; the program
// writes the Ogg bytes the module returns, in order, and nothing else.
#include <ctime>
#include <span>
#include <stdexcept>
#include <vector>

#include "bindings/VorbisDll.h"
#include "convert/BatchDriver.h"
#include "convert/OggRecords.h"

namespace {

// One encoder of the module; it is closed on every way out.
class TVorbisEncoder {
 public:
  TVorbisEncoder(const TVorbisEntryPoints& module, const TVorbisEncFormat& format,
                 const TVorbisEncTags& tags)
      : module_(module) {
    std::uint32_t nominal_bitrate = 0;
    std::uint32_t buffer_size = 0;
    if (module_.EncOpen(&format, &tags, &nominal_bitrate, &buffer_size, &handle_) != VbOk ||
        buffer_size < 4)
      throw std::runtime_error("The Ogg Vorbis encoder cannot encode " +
                               std::to_string(format.SampleRate) + " Hz with " +
                               std::to_string(format.Channels) + " channel(s).");
    // Whole stereo frames: the module takes at most its buffer size of PCM per call.
    buffer_.resize(buffer_size - buffer_size % 4);
    open_ = true;
  }
  ~TVorbisEncoder() {
    if (open_) CloseStream();
  }
  TVorbisEncoder(const TVorbisEncoder&) = delete;
  TVorbisEncoder& operator=(const TVorbisEncoder&) = delete;

  std::size_t BufferSize() const { return buffer_.size(); }

  // Encodes 16-bit PCM and gives back the Ogg bytes that are ready.
  std::span<const std::uint8_t> Write(std::span<const std::uint8_t> pcm) {
    std::uint32_t length = 0;
    if (module_.EncWrite(handle_, static_cast<std::uint32_t>(pcm.size() / 2), pcm.data(),
                         buffer_.data(), &length) != VbOk ||
        length > buffer_.size())
      throw std::runtime_error("The Ogg Vorbis encoder failed.");
    return {buffer_.data(), length};
  }

  // Ends the stream and gives back its last bytes.
  std::span<const std::uint8_t> Close() {
    const auto [bytes, ok] = CloseStream();
    if (!ok) throw std::runtime_error("The Ogg Vorbis encoder failed to end the stream.");
    return bytes;
  }

 private:
  std::pair<std::span<const std::uint8_t>, bool> CloseStream() {
    open_ = false;
    std::uint32_t length = 0;
    const bool ok =
        module_.EncClose(handle_, buffer_.data(), &length) == VbOk && length <= buffer_.size();
    return {std::span<const std::uint8_t>(buffer_.data(), ok ? length : 0), ok};
  }

  const TVorbisEntryPoints& module_;
  std::uint32_t handle_ = 0;
  bool open_ = false;
  std::vector<std::uint8_t> buffer_;
};

// Writes the Ogg bytes the encoder returns, in order; finishing ends the stream, so an
// aborted result is a properly closed stream of the audio so far.
class TOggSink : public TChunkSink {
 public:
  TOggSink(TVorbisEncoder& encoder, TResultFile& result) : encoder_(encoder), result_(result) {}
  void Write(std::span<const std::uint8_t> pcm) override { result_.Write(encoder_.Write(pcm)); }
  void Finish(bool) override { result_.Write(encoder_.Close()); }

 private:
  TVorbisEncoder& encoder_;
  TResultFile& result_;
};

std::string TimeOfDayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64] = {};
  std::strftime(text, sizeof text, "%X", &local);
  return text;
}

}  // namespace

void TBatchDriver::ConvertToOGG(TAInfo info) {
  const std::string dest = DestinationName(info, ".ogg");
  view_.SetCurrentFileText(dest);
  // Asked before the output is created, so a missing module destroys no file of that name.
  if (!LoadVorbisDll())
    throw std::runtime_error(
        "OGG output is not available: the Vorbis encoder module Vorbis.so is missing from the "
        "program folder.");
  if (!VorbisDll().Entries().CanEncode())
    throw std::runtime_error(
        "OGG output is not available: the Vorbis encoder module Vorbis.so in the program folder "
        "lacks its encoder.");
  TResultFile result(dest);
  AbortRequested = false;
  TBassSession bass(nullptr);
  const TSourceStream source = OpenSourceStream(info);
  RequireOpenSource(source);
  const TOggTagTexts texts{info.Artist, info.Album,      info.Title,     info.Comment,
                           info.Genre,  "Sonivert 2003", TimeOfDayText()};
  const TVorbisEncFormat format =
      MakeVorbisEncFormat(source.Channels, source.SampleRate, Settings.OGGQuality);
  const TVorbisEncTags tags = MakeVorbisEncTags(texts);
  TVorbisEncoder encoder(VorbisDll().Entries(), format, tags);
  TOggSink sink(encoder, result);

  TChunkReader reader(source.Stream.get(), source.EightBit, true, encoder.BufferSize());
  const TPumpResult pumped = PumpChunks(reader, sink, PumpHooks(source.Length));
  RequireAudio(pumped);
  RequireWholeCDTrack(pumped);
  ShowProgress(100);
  CommitResult(result, pumped.Aborted);
}
