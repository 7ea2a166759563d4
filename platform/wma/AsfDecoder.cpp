// WMA in ASF files (the WMA module's decoder) through libavformat and libavcodec, mixed by
// libswresample to interleaved float of at most two channels at the source's own rate, then rounded
// to 16-bit.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/Decoder.h"
#include "platform/audio/Downmix.h"
#include "platform/wma/LibavHandles.h"
#include "platform/wma/WmaEntryPoints.h"

namespace {

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

class TAsfDecoder : public TDecoder {
 public:
  TAsfDecoder(std::unique_ptr<AVFormatContext, FormatCloser> format, TCodecPtr codec,
              TSwrPtr resampler, int stream_index, int channels, std::uint64_t frames)
      : format_(std::move(format)),
        codec_(std::move(codec)),
        resampler_(std::move(resampler)),
        packet_(av_packet_alloc()),
        frame_(av_frame_alloc()),
        stream_index_(stream_index) {
    channels_ = channels;
    sample_rate_ = static_cast<std::uint32_t>(codec_->sample_rate);
    length_bytes_ = frames * FrameBytes();
  }

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    length -= length % FrameBytes();
    // The chunk is filled, so the caller handles as much audio per call as with any source:
    // first what was left over from the last frame, then frames rounded straight into it;
    // only the part of a frame that does not fit waits for the next call.
    std::size_t filled = std::min(length, pending_.size() - pending_start_);
    if (filled > 0) std::memcpy(buffer, pending_.data() + pending_start_, filled);
    pending_start_ += filled;
    if (pending_start_ == pending_.size()) pending_.clear(), pending_start_ = 0;
    // A decoding error ends the stream after the audio decoded before it.
    while (filled < length && !finished_ && !failed_) {
      const std::int64_t frames = DecodeMore();
      if (frames < 0) {
        failed_ = true;
        break;
      }
      const std::size_t samples = std::size_t(frames) * channels_;
      const std::size_t fitting = std::min(samples, (length - filled) / sizeof(std::int16_t));
      FloatsToS16(floats_.data(), fitting, reinterpret_cast<std::int16_t*>(buffer + filled));
      filled += fitting * sizeof(std::int16_t);
      pending_.resize((samples - fitting) * sizeof(std::int16_t));
      FloatsToS16(floats_.data() + fitting, samples - fitting,
                  reinterpret_cast<std::int16_t*>(pending_.data()));
    }
    if (filled == 0) return failed_ ? -1 : 0;
    return static_cast<std::int64_t>(filled);
  }

 private:
  // Decodes the next frame into floats_: the frames it holds (0 while the decoder needs
  // more packets), or -1 on a decoding error.
  std::int64_t DecodeMore() {
    int result = avcodec_receive_frame(codec_.get(), frame_.get());
    if (result == AVERROR(EAGAIN)) {
      if (draining_) return finished_ = true, 0;
      const int read = av_read_frame(format_.get(), packet_.get());
      if (read < 0) {
        draining_ = true;
        avcodec_send_packet(codec_.get(), nullptr);
        return 0;
      }
      if (packet_->stream_index == stream_index_) {
        // A damaged packet is skipped, as a player would.
        avcodec_send_packet(codec_.get(), packet_.get());
      }
      av_packet_unref(packet_.get());
      return 0;
    }
    if (result == AVERROR_EOF) return finished_ = true, 0;
    if (result < 0) return -1;
    const int max_out = swr_get_out_samples(resampler_.get(), frame_->nb_samples);
    floats_.resize(std::size_t(std::max(max_out, 0)) * channels_);
    unsigned char* out_planes[] = {reinterpret_cast<unsigned char*>(floats_.data())};
    const int converted =
        swr_convert(resampler_.get(), out_planes, max_out,
                    const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    av_frame_unref(frame_.get());
    return converted;
  }

  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  TCodecPtr codec_;
  TSwrPtr resampler_;
  TPacketPtr packet_;
  TFramePtr frame_;
  int stream_index_;
  bool draining_ = false;
  bool finished_ = false;
  bool failed_ = false;
  std::vector<float> floats_;           // the resampler's output, rounded here like every decoder's
  std::vector<unsigned char> pending_;  // rounded samples of the last frame not yet handed out
  std::size_t pending_start_ = 0;
};

// An open WMA source, or null.
std::unique_ptr<TDecoder> OpenAsfDecoder(const char* path) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* raw_format = nullptr;
  if (avformat_open_input(&raw_format, path, av_find_input_format("asf"), nullptr) < 0)
    return nullptr;
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw_format);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) return nullptr;
  AVStream* stream = format->streams[index];
  TCodecPtr codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
      avcodec_open2(codec.get(), decoder, nullptr) < 0)
    return nullptr;
  if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels < 1) return nullptr;

  const int channels = codec->ch_layout.nb_channels == 1 ? 1 : 2;
  AVChannelLayout out_layout;
  av_channel_layout_default(&out_layout, channels);
  SwrContext* raw_swr = nullptr;
  if (swr_alloc_set_opts2(&raw_swr, &out_layout, AV_SAMPLE_FMT_FLT, codec->sample_rate,
                          &codec->ch_layout, codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0)
    return nullptr;
  TSwrPtr resampler(raw_swr);
  if (swr_init(resampler.get()) < 0) return nullptr;

  // The container's play time gives the length; it is the mark for 100 %.
  std::uint64_t frames = 0;
  if (stream->duration > 0)
    frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, codec->sample_rate});
  else if (format->duration > 0)
    frames = av_rescale(format->duration, codec->sample_rate, AV_TIME_BASE);
  return std::make_unique<TAsfDecoder>(std::move(format), std::move(codec), std::move(resampler),
                                       index, channels, frames);
}

}  // namespace

extern "C" {

void* wmaDecOpen(const char* path, TWmaSourceFormat* format) {
  if (!path || !format) return nullptr;
  std::unique_ptr<TDecoder> decoder = OpenAsfDecoder(path);
  if (!decoder) return nullptr;
  *format = {decoder->Channels(), decoder->SampleRate(), decoder->LengthBytes()};
  return decoder.release();
}

std::int64_t wmaDecRead(void* source, unsigned char* buffer, std::size_t length) {
  return static_cast<TDecoder*>(source)->Read(buffer, length);
}

void wmaDecClose(void* source) { delete static_cast<TDecoder*>(source); }

}  // extern "C"
