// The WAV target: a 44-byte header and the PCM exactly as the source stream delivers it.
#include <array>

#include "convert/BatchDriver.h"
#include "core/ByteOrder.h"

namespace {

constexpr std::size_t HeaderSize = 44;
// The RIFF size counts the header from offset 8 with the data.
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFu - (HeaderSize - 8);

// Writes the header before the first chunk and its two sizes after the last, so that even a
// result cut short by Abort is a valid WAV file whose sizes match what was written.
class TWavSink : public TChunkSink {
 public:
  TWavSink(TResultFile& result, unsigned channels, std::uint32_t rate, unsigned bits)
      : result_(result), channels_(channels), rate_(rate), bits_(bits) {}

  void Start() override {
    std::array<std::uint8_t, HeaderSize> header = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                                   'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    const unsigned block_align = channels_ * (bits_ / 8);
    SetLe(&header[4], HeaderSize - 8, 4);
    SetLe(&header[16], 16, 4);
    SetLe(&header[20], 1, 2);
    SetLe(&header[22], channels_, 2);
    SetLe(&header[24], rate_, 4);
    SetLe(&header[28], block_align * rate_, 4);
    SetLe(&header[32], block_align, 2);
    SetLe(&header[34], bits_, 2);
    header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
    result_.Write(header);
  }
  void Write(std::span<const std::uint8_t> chunk) override {
    result_.Write(chunk);
    data_bytes_ += chunk.size();
  }
  void Finish(bool) override {
    if (data_bytes_ > MaxDataBytes) throw EUnconverted("Its audio is too long for a WAV file.");
    std::array<std::uint8_t, 4> size{};
    SetLe(size.data(), data_bytes_ + HeaderSize - 8, 4);
    result_.WriteAt(4, size);
    SetLe(size.data(), data_bytes_, 4);
    result_.WriteAt(40, size);
  }

 private:
  TResultFile& result_;
  unsigned channels_;
  std::uint32_t rate_;
  unsigned bits_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace

void TBatchDriver::ConvertToWAV(TAInfo info) {
  const std::string dest = DestinationName(info, ".wav");
  view_.SetCurrentFileText(dest);
  AbortRequested = false;
  TBassSession bass(&view_);
  TResultFile result(dest);
  const TSourceStream source = OpenSourceStream(info);
  RequireOpenSource(source);
  TWavSink sink(result, static_cast<unsigned>(source.Channels), source.SampleRate,
                source.EightBit ? 8 : 16);
  TChunkReader reader(source.Stream.get(), source.EightBit, false, 10240);
  const TPumpResult pumped = PumpChunks(reader, sink, PumpHooks(source.Length));
  RequireAudio(pumped);
  RequireWholeCDTrack(pumped);
  CommitResult(result, pumped.Aborted);
}
