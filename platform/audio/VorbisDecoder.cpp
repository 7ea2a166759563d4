// Ogg Vorbis through libvorbisfile; more than two channels are mixed down to stereo.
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
    const int frames_wanted =
        static_cast<int>(std::min<std::size_t>(length / FrameBytes(), 1 << 20));
    if (frames_wanted == 0) return 0;
    while (true) {
      float** pcm = nullptr;
      int section = 0;
      const long frames = ov_read_float(file_.get(), &pcm, frames_wanted, &section);
      if (frames == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
      if (frames < 0) return -1;
      if (frames == 0) return 0;
      // A chained stream may change its channel count: such a section cannot be mixed.
      if (ov_info(file_.get(), section)->channels != source_channels_) return -1;
      interleaved_.resize(std::size_t(frames) * source_channels_);
      for (long f = 0; f < frames; ++f)
        for (int c = 0; c < source_channels_; ++c)
          interleaved_[f * source_channels_ + c] = pcm[c][f];
      downmix_.Convert(interleaved_.data(), frames, reinterpret_cast<std::int16_t*>(buffer));
      return static_cast<std::int64_t>(frames * FrameBytes());
    }
  }

 private:
  std::unique_ptr<OggVorbis_File> file_;
  int source_channels_;
  TDownmix downmix_;
  std::vector<float> interleaved_;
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
