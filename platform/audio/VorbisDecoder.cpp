// Ogg Vorbis through libvorbisfile, decoded as floats and rounded to 16-bit as every
// floating-point source is (the same numbers libvorbisfile's own 16-bit output gives, eight
// samples at a time); more than two channels are mixed down to stereo. Each read fills the
// caller's buffer, so a chunk holds as much audio as other sources give.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/audio/Decoder.h"
#include "platform/audio/Downmix.h"

namespace {

class TVorbisDecoder : public TDecoder {
 public:
  explicit TVorbisDecoder(std::unique_ptr<OggVorbis_File> file, int channels, long rate,
                          ogg_int64_t samples)
      : file_(std::move(file)),
        source_channels_(channels),
        downmix_(channels, TChannelOrder::Vorbis) {
    channels_ = downmix_.OutputChannels();
    sample_rate_ = static_cast<std::uint32_t>(rate);
    length_bytes_ = std::uint64_t(samples) * FrameBytes();
  }
  ~TVorbisDecoder() override { ov_clear(file_.get()); }

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    length -= length % FrameBytes();
    std::size_t done = 0;
    while (done < length && !ended_ && !failed_) {
      const long n = ReadPacket(buffer + done, length - done);
      if (n < 0) failed_ = true;
      if (n == 0) ended_ = true;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    // An error after some audio ends the stream at the next read.
    if (done > 0) return static_cast<std::int64_t>(done);
    return failed_ ? -1 : 0;
  }

 private:
  // The next frames of one packet at most; 0 at the end, -1 on error.
  long ReadPacket(unsigned char* out, std::size_t room) {
    const int frames_wanted = static_cast<int>(std::min<std::size_t>(room / FrameBytes(), 1 << 20));
    while (true) {
      float** pcm = nullptr;
      int section = 0;
      const long frames = ov_read_float(file_.get(), &pcm, frames_wanted, &section);
      if (frames == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
      if (frames <= 0) return frames < 0 ? -1 : 0;
      if (!SameChannels(section)) return -1;
      Convert(pcm, std::size_t(frames), reinterpret_cast<std::int16_t*>(out));
      return static_cast<long>(frames * FrameBytes());
    }
  }

  void Convert(float* const* pcm, std::size_t frames, std::int16_t* out) {
    if (source_channels_ == 1) return FloatsToS16(pcm[0], frames, out);
    if (source_channels_ == 2) return StereoPlanesToS16(pcm[0], pcm[1], frames, out);
    interleaved_.resize(frames * source_channels_);
    for (std::size_t f = 0; f < frames; ++f)
      for (int c = 0; c < source_channels_; ++c) interleaved_[f * source_channels_ + c] = pcm[c][f];
    downmix_.Convert(interleaved_.data(), frames, out);
  }

  // A chained stream may change its channel count: such a section cannot be delivered.
  bool SameChannels(int section) {
    const vorbis_info* info = ov_info(file_.get(), section);
    return info && info->channels == source_channels_;
  }

  std::unique_ptr<OggVorbis_File> file_;
  int source_channels_;
  TDownmix downmix_;
  std::vector<float> interleaved_;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<TDecoder> OpenVorbisDecoder(const std::string& path) {
  auto file = std::make_unique<OggVorbis_File>();
  if (ov_fopen(path.c_str(), file.get()) != 0) return nullptr;
  const vorbis_info* info = ov_info(file.get(), -1);
  const ogg_int64_t samples = ov_pcm_total(file.get(), -1);
  if (!info || info->channels < 1 || info->rate <= 0 || samples < 0) {
    ov_clear(file.get());
    return nullptr;
  }
  return std::make_unique<TVorbisDecoder>(std::move(file), info->channels, info->rate, samples);
}
