// TLameCoder's encoding run: each source decoded through the audio layer and encoded
// chunk by chunk into its MP3 file.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "bindings/BassHandles.h"
#include "bindings/ChunkPump.h"
#include "core/AudioFormat.h"
#include "core/FileCloser.h"
#include "lamecoder/LameCoder.h"

// The audio layer delivers little-endian samples; the encoder takes them as they come.
static_assert(std::endian::native == std::endian::little);

namespace {

std::string InitFailureText(BE_ERR code, const BE_CONFIG& config) {
  return "MP3 Encoder Init failed " + std::to_string(code) + ": the encoder does not take " +
         std::to_string(config.dwSampleRate) + " Hz " +
         (config.nMode == BE_MP3_MODE_MONO ? "mono" : "stereo") + " audio at " +
         std::to_string(config.dwBitrate) + " kbit/s.";
}

// An open encoder stream and its output buffer. Construction opens it (the record must
// be filled); destruction closes it, so a stream that never opened is never closed.
class TEncoderStream {
 public:
  explicit TEncoderStream(const BE_CONFIG& config) {
    std::uint32_t buffer_size = 0;
    const BE_ERR result = beInitStream(&config, &chunk_samples_, &buffer_size, &handle_);
    if (result != BE_ERR_SUCCESSFUL) throw ELameError(InitFailureText(result, config));
    output_.resize(buffer_size);
  }
  ~TEncoderStream() { beCloseStream(handle_); }
  TEncoderStream(const TEncoderStream&) = delete;
  TEncoderStream& operator=(const TEncoderStream&) = delete;

  std::uint32_t ChunkSamples() const { return chunk_samples_; }
  const std::uint8_t* Output() const { return output_.data(); }

  // Encodes count 16-bit samples; returns the MP3 bytes now in Output().
  std::uint32_t Encode(const std::int16_t* samples, std::uint32_t count) {
    std::uint32_t bytes = 0;
    const BE_ERR result = beEncodeChunk(handle_, count, samples, output_.data(), &bytes);
    if (result != BE_ERR_SUCCESSFUL)
      throw ELameError("MP3 Encode Chunk failed " + std::to_string(result));
    return bytes;
  }
  // The encoder's last frames in Output(); a failing flush gives none.
  std::uint32_t Flush() {
    std::uint32_t bytes = 0;
    if (beDeinitStream(handle_, output_.data(), &bytes) != BE_ERR_SUCCESSFUL) return 0;
    return bytes;
  }
  // The finished VBR header frame, or nothing when the stream writes none.
  std::vector<std::uint8_t> VBRHeaderFrame() const {
    std::uint32_t size = 0;
    if (beGetVBRHeaderFrame(handle_, nullptr, &size) != BE_ERR_BUFFER_TOO_SMALL) return {};
    std::vector<std::uint8_t> frame(size);
    if (beGetVBRHeaderFrame(handle_, frame.data(), &size) != BE_ERR_SUCCESSFUL) return {};
    frame.resize(size);
    return frame;
  }

 private:
  HBE_STREAM handle_ = 0;
  std::uint32_t chunk_samples_ = 0;
  std::vector<std::uint8_t> output_;
};

// The MP3 file being written, through a large buffer of its own so that the file gets few
// big writes. Every write of the buffer, the seek and the close are checked; a failing write
// of the buffer is named with the message of the first write whose bytes it held, the one
// that would have failed had each been written at once.
class TMp3Output {
 public:
  explicit TMp3Output(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw ELameOutputError("Cannot create file " + path + ".", errno);
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    pending_.reserve(BufferBytes);
  }
  // Raises ELameWriteError with message (or that of earlier bytes) unless all bytes are
  // written or buffered.
  void Write(const std::uint8_t* bytes, std::size_t count, const char* message) {
    if (count == 0) return;
    if (pending_.size() + count > BufferBytes) Flush();
    if (pending_.empty()) pending_message_ = message;
    pending_.insert(pending_.end(), bytes, bytes + count);
  }
  // The stream's output starts the file, so its first frame is at offset 0.
  void WriteOverFirstFrame(const std::vector<std::uint8_t>& frame, const char* message) {
    if (frame.empty()) return;
    Flush();
    const long end = std::ftell(file_.get());
    if (end < 0 || static_cast<std::size_t>(end) < frame.size() ||
        std::fseek(file_.get(), 0, SEEK_SET) != 0)
      throw ELameWriteError(message, errno);
    WriteNow(frame.data(), frame.size(), message);
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) throw ELameWriteError(message, errno);
  }
  // A failing close may mean that earlier writes were lost.
  void Close(const char* message) {
    Flush();
    if (std::fclose(file_.release()) != 0) throw ELameWriteError(message, errno);
  }

 private:
  static constexpr std::size_t BufferBytes = std::size_t(1) << 18;

  void Flush() {
    if (pending_.empty()) return;
    WriteNow(pending_.data(), pending_.size(), pending_message_);
    pending_.clear();
  }
  void WriteNow(const std::uint8_t* bytes, std::size_t count, const char* message) {
    if (std::fwrite(bytes, 1, count, file_.get()) != count) throw ELameWriteError(message, errno);
  }

  TFilePtr file_;
  std::vector<std::uint8_t> pending_;
  const char* pending_message_ = nullptr;
};

// The encoder's side of the chunk pump: each chunk is encoded and its MP3 bytes written.
// Finishing flushes the encoder, also after an abort: it still holds the end of the last
// frames it began, and without them the file would end in half a frame.
class TMp3Sink : public TChunkSink {
 public:
  TMp3Sink(TEncoderStream& encoder, TMp3Output& output) : encoder_(encoder), output_(output) {}
  void Write(std::span<const std::uint8_t> chunk) override {
    // The chunk holds whole 16-bit samples, aligned as the reader's buffer is.
    const std::uint32_t bytes = encoder_.Encode(reinterpret_cast<const std::int16_t*>(chunk.data()),
                                                static_cast<std::uint32_t>(chunk.size() / 2));
    output_.Write(encoder_.Output(), bytes, "MP3 File Write Error");
  }
  void Finish(bool) override {
    const std::uint32_t bytes = encoder_.Flush();
    output_.Write(encoder_.Output(), bytes, "MP3 File Write error");
    // The VBR header's frame counts and seek table are known only now; an aborted file
    // gets one too, so players judge its shorter length right.
    output_.WriteOverFirstFrame(encoder_.VBRHeaderFrame(), "MP3 File Write error");
    output_.Close("MP3 File Write error");
  }

 private:
  TEncoderStream& encoder_;
  TMp3Output& output_;
};

// Percent of length done, truncated toward zero, as the 16-bit figure the event takes.
std::uint16_t PercentDone(std::uint64_t done, std::uint32_t length) {
  if (length == 0) return 0;
  const double percent = std::trunc(double(done) / double(length) * 100.0);
  return static_cast<std::uint16_t>(percent < 65535.0 ? percent : 65535.0);
}

}  // namespace

void TLameCoder::WriteConfig() {
  config_.dwConfig = BE_CONFIG_LAME;
  config_.dwStructVersion = 1;
  config_.dwStructSize = sizeof(BE_CONFIG);
  config_.dwSampleRate = sample_rate_;
  config_.dwReSampleRate = 0;
  config_.nMode = mode_;
  config_.dwBitrate = bitrate_;
  config_.dwMaxBitrate = max_bitrate_;
  config_.nPreset = static_cast<std::int32_t>(quality_);
  config_.dwMpegVersion = 1;
  config_.dwPsyModel = 0;
  config_.dwEmphasis = 0;
  // The record's booleans carry true as all bits set.
  auto flag = [](bool value) { return value ? std::int32_t{-1} : std::int32_t{0}; };
  config_.bPrivate = flag(private_);
  config_.bCRC = flag(crc_);
  config_.bCopyright = flag(copyright_);
  config_.bOriginal = flag(original_);
  config_.bWriteVBRHeader = flag(write_vbr_header_);
  config_.bEnableVBR = flag(enable_vbr_);
  config_.nVBRQuality = vbr_quality_;
}

void TLameCoder::LetMessagesRun() {
  if (ProcessMessages) ProcessMessages();
}

void TLameCoder::EncodeFiles() {
  abort_requested_ = false;
  for (std::size_t i = 0; i < input_files_.size(); ++i) {
    const std::string output = i < output_files_.size() ? output_files_[i] : std::string();
    auto end_file = [&] {
      if (OnEndFile) OnEndFile(*this, static_cast<std::uint16_t>(i), output);
    };
    bool aborted = false;
    try {
      aborted = EncodeFile(i);
    } catch (const ELameOutputError&) {
      throw;  // no file was begun
    } catch (...) {
      end_file();
      throw;
    }
    end_file();
    if (aborted) return;
  }
  if (OnEndProcess) OnEndProcess(*this);
}

// One source into its output. Returns true when Abort stopped it. The locals are
// declared so that leaving, however it happens, releases in this order: the input
// buffers, the output file, the decoding stream, the audio layer, the encoder stream.
bool TLameCoder::EncodeFile(std::size_t index) {
  const std::string& source = input_files_[index];
  if (index >= output_files_.size())
    throw ELameError("No MP3 file name is given for " + source + ".");
  const std::string& dest = output_files_[index];

  std::optional<TEncoderStream> encoder;
  TBassSession bass(nullptr);
  HSTREAM handle = 0;
  if (CDInput)
    handle = BASS_CD_StreamCreate(static_cast<DWORD>(CDDrive), static_cast<DWORD>(CDTrack),
                                  BASS_STREAM_DECODE | BASS_CD_FREEOLD);
  else if (AudioFormatOf(source) == TAudioFormat::WMA)
    handle = BASS_WMA_StreamCreateFile(false, source.c_str(), 0, 0, BASS_STREAM_DECODE);
  else
    handle =
        BASS_StreamCreateFile(false, source.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_MP3_SETPOS);
  const TBassStream stream(handle);
  // Without a stream there is no format to configure the encoder with.
  if (!stream.get()) throw ELameSourceError("Cannot open " + source + ".");

  bool eight_bit = false;
  if (CDInput) {
    sample_rate_ = 44100;
    mode_ = BE_MP3_MODE_STEREO;
  } else {
    DWORD freq = 0;
    BASS_ChannelGetAttributes(stream.get(), &freq, nullptr, nullptr);
    const DWORD flags = BASS_ChannelGetFlags(stream.get());
    sample_rate_ = freq;
    mode_ = (flags & BASS_SAMPLE_MONO) ? BE_MP3_MODE_MONO : BE_MP3_MODE_STEREO;
    eight_bit = (flags & BASS_SAMPLE_8BITS) != 0;
  }
  const auto length = static_cast<std::uint32_t>(BASS_StreamGetLength(stream.get()));

  WriteConfig();
  encoder.emplace(config_);
  if (OnBeginProcess) OnBeginProcess(*this);
  TMp3Output output(dest);

  // A mono chunk is half the encoder's largest, as the encoder counts both channels.
  const std::uint32_t chunk_bytes =
      mode_ == BE_MP3_MODE_MONO ? encoder->ChunkSamples() : encoder->ChunkSamples() * 2;
  TChunkReader reader(stream.get(), eight_bit, true, chunk_bytes);
  TMp3Sink sink(*encoder, output);
  TPumpHooks hooks;
  // Done counts source bytes, as the length does.
  hooks.Progress = [&](std::uint64_t done) {
    if (OnProgress) OnProgress(*this, PercentDone(done, length));
  };
  hooks.ProcessMessages = [this] { LetMessagesRun(); };
  hooks.AbortRequested = [this] { return abort_requested_; };
  const TPumpResult pumped = PumpChunks(reader, sink, hooks);
  if (pumped.ReadFailed && CDInput) throw ELameReadError(CDSectorUnreadable);
  return abort_requested_;
}
