// The WAV target: a 44-byte header and the PCM exactly as the source stream delivers it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "convert/BatchDriver.h"

namespace {

void PutLe16(unsigned char* at, unsigned value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
void PutLe32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The output file. Closing it first writes the RIFF and data sizes that match what was
// written, so the result is a valid WAV file on every way out.
class TWavOutput {
 public:
  explicit TWavOutput(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw std::runtime_error("Cannot create file " + path + ".");
  }
  ~TWavOutput() {
    if (data_bytes_ <= 0xFFFFFFFFu - 36) {
      unsigned char size[4];
      PutLe32(size, static_cast<std::uint32_t>(data_bytes_ + 36));
      std::fseek(file_, 4, SEEK_SET);
      std::fwrite(size, 1, 4, file_);
      PutLe32(size, static_cast<std::uint32_t>(data_bytes_));
      std::fseek(file_, 40, SEEK_SET);
      std::fwrite(size, 1, 4, file_);
    }
    std::fclose(file_);
  }
  TWavOutput(const TWavOutput&) = delete;
  TWavOutput& operator=(const TWavOutput&) = delete;

  void WriteHeader(unsigned channels, std::uint32_t rate, unsigned bits) {
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    const unsigned block_align = channels * (bits / 8);
    PutLe32(header + 4, 36);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, channels);
    PutLe32(header + 24, rate);
    PutLe32(header + 28, block_align * rate);
    PutLe16(header + 32, block_align);
    PutLe16(header + 34, bits);
    header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
    Write(header, sizeof header);
    data_bytes_ = 0;
  }
  void Write(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) != count)
      throw std::runtime_error("Cannot write the WAV file: the disk may be full.");
    data_bytes_ += count;
  }

 private:
  std::FILE* file_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace

void TBatchDriver::ConvertToWAV(TAInfo info) {
  const std::string dest = DestinationName(info, ".wav");
  view_.SetCurrentFileText(dest);
  AbortRequested = false;
  TBassSession bass(&view_);
  bool opened = false;
  {
    TWavOutput output(dest);
    const TSourceStream source = OpenSourceStream(info);
    opened = source.IsOpen();
    if (opened) {
      const unsigned bits = source.EightBit ? 8 : 16;
      output.WriteHeader(source.Channels, source.SampleRate, bits);
      std::vector<unsigned char> buffer(10240);
      QWORD done = 0;
      std::int32_t n = BASS_ChannelGetData(source.Stream.get(), buffer.data(), buffer.size());
      while (n > 0) {
        output.Write(buffer.data(), n);
        done += n;
        ShowProgress(PercentOf(done, source.Length));
        view_.ProcessMessages();
        if (AbortRequested) break;
        n = BASS_ChannelGetData(source.Stream.get(), buffer.data(), buffer.size());
      }
    }
  }
  // A source that cannot be opened leaves no output behind; the batch names it at the end.
  if (!opened) {
    std::error_code error;
    std::filesystem::remove(dest, error);
    NoteUnconverted(info.Path);
  }
}
