// The OGG target: the source's PCM through the encoder module "Vorbis.so"; the program
// writes the Ogg bytes the module returns, in order, and nothing else.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "bindings/VorbisDll.h"
#include "convert/BatchDriver.h"
#include "convert/OggRecords.h"
#include "convert/Pcm16Reader.h"

namespace {

// The output file. One that never received a byte is no Ogg stream at all, so closing
// removes it.
class TOggOutput {
 public:
  explicit TOggOutput(std::string path)
      : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
    if (!file_) throw std::runtime_error("Cannot create file " + path_ + ".");
  }
  ~TOggOutput() {
    std::fclose(file_);
    if (bytes_ == 0) {
      std::error_code error;
      std::filesystem::remove(path_, error);
    }
  }
  TOggOutput(const TOggOutput&) = delete;
  TOggOutput& operator=(const TOggOutput&) = delete;

  bool TryWrite(std::span<const std::uint8_t> bytes) {
    bytes_ += bytes.size();
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  void Write(std::span<const std::uint8_t> bytes) {
    if (!TryWrite(bytes))
      throw std::runtime_error("Cannot write the OGG file: the disk may be full.");
  }

 private:
  std::string path_;
  std::FILE* file_;
  std::uint64_t bytes_ = 0;
};

// One encoder of the module. If it is not closed by Close(), its destructor ends the
// stream into the output, so the file is a closed stream on every way out.
class TVorbisEncoder {
 public:
  TVorbisEncoder(const TVorbisEntryPoints& module, const TVorbisEncFormat& format,
                 const TVorbisEncTags& tags, TOggOutput& output)
      : module_(module), output_(output) {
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
    if (open_) output_.TryWrite(CloseStream().first);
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
  TOggOutput& output_;
  std::uint32_t handle_ = 0;
  bool open_ = false;
  std::vector<std::uint8_t> buffer_;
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
  TOggOutput output(dest);
  AbortRequested = false;
  TBassSession bass(nullptr);
  const TSourceStream source = OpenSourceStream(info);
  // A source that cannot be opened leaves no output behind; the batch names it at the end.
  if (!source.IsOpen()) {
    NoteUnconverted(info.Path);
    return;
  }
  const TOggTagTexts texts{info.Artist, info.Album,      info.Title,     info.Comment,
                           info.Genre,  "Sonivert 2003", TimeOfDayText()};
  const TVorbisEncFormat format =
      MakeVorbisEncFormat(source.Channels, source.SampleRate, Settings.OGGQuality);
  const TVorbisEncTags tags = MakeVorbisEncTags(texts);
  TVorbisEncoder encoder(VorbisDll().Entries(), format, tags, output);

  TPcm16Reader reader(source.Stream.get(), source.EightBit, encoder.BufferSize());
  QWORD done = 0;
  for (auto pcm = reader.Next(); !pcm.empty(); pcm = reader.Next()) {
    output.Write(encoder.Write(pcm));
    done += reader.SourceBytes();
    ShowProgress(PercentOf(done, source.Length));
    view_.ProcessMessages();
    // An aborted file still ends with a properly closed stream.
    if (AbortRequested) break;
  }
  output.Write(encoder.Close());
  ShowProgress(100);
}
