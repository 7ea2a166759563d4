// WMA encoding of the audio layer: the wmav2 encoder of libavcodec, fed through
// libswresample, into an ASF file that libavformat writes. The attributes are added to the
// finished file's header (AsfAttributes), because the ASF muxer would write each one twice.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/audio/AsfAttributes.h"
#include "platform/audio/Bass.h"

namespace {

struct FormatFreer {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
  void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using TCodec = std::unique_ptr<AVCodecContext, CodecFreer>;

// wmav2 takes rates up to 48000 Hz; higher ones are resampled to the nearest common rate.
int EncoderRateFor(DWORD rate) {
  if (rate <= 48000) return static_cast<int>(rate);
  return rate % 44100 == 0 ? 44100 : 48000;
}

TCodec OpenCodec(int rate, int channels, DWORD bitrate) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  if (!encoder || rate <= 0) return nullptr;
  TCodec codec(avcodec_alloc_context3(encoder));
  if (!codec) return nullptr;
  codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec->sample_rate = rate;
  av_channel_layout_default(&codec->ch_layout, channels);
  codec->bit_rate = bitrate;
  codec->time_base = AVRational{1, rate};
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0 || codec->frame_size <= 0) return nullptr;
  return codec;
}

// The classic WMA bitrate steps. wmav2 turns a bitrate into a fixed number of bytes per
// frame, so it keeps every rate it accepts to within a few bit/s; it refuses rates below
// 24 kbit/s. A step is offered when the encoder opens with it and keeps it, and when it
// spends at most four bits per sample: beyond that wmav2 has nothing left to code and
// fills its frames with padding.
constexpr DWORD CandidateBitrates[] = {24000, 32000,  40000,  48000,  64000,  80000,
                                       96000, 128000, 160000, 192000, 256000, 320000};

bool EncoderKeeps(const AVCodecContext& codec, DWORD bitrate) {
  const double reached = double(codec.block_align) * 8.0 * codec.sample_rate / codec.frame_size;
  return std::abs(reached - double(bitrate)) <= double(bitrate) / 100.0;
}

class TWmaEncoder {
 public:
  // Null when the encoder or the file cannot be opened.
  static std::unique_ptr<TWmaEncoder> Open(DWORD freq, int channels, DWORD bitrate,
                                           const std::string& path, bool with_tags) {
    av_log_set_level(AV_LOG_QUIET);
    auto encoder = std::unique_ptr<TWmaEncoder>(new TWmaEncoder(path, channels, with_tags));
    return encoder->Start(freq, bitrate) ? std::move(encoder) : nullptr;
  }

  bool SetTag(const char* name, const char* text) {
    if (!with_tags_ || tags_done_) return false;
    if (!name && !text) return tags_done_ = true;
    if (!name || !text || !FitsAsfTextField(name) || !FitsAsfTextField(text)) return false;
    for (auto& [known, value] : tags_) {
      if (known == name) return value = text, true;
    }
    tags_.emplace_back(name, text);
    return true;
  }

  // Interleaved 16-bit PCM of whole frames at the rate and channels given at opening.
  bool Write(const void* buffer, DWORD length) {
    tags_done_ = true;
    const DWORD frame_bytes = 2 * DWORD(channels_);
    if (failed_ || (length > 0 && !buffer) || length % frame_bytes != 0) return false;
    const uint8_t* in[] = {static_cast<const uint8_t*>(buffer)};
    return Resample(in, static_cast<int>(length / frame_bytes)) && EncodeWholeFrames();
  }

  // Encodes what is left and completes the file.
  void Finish() {
    if (!failed_ && Resample(nullptr, 0)) {
      // Silence fills the last frame.
      const int frame = codec_->frame_size;
      if (QueueSilence((frame - av_audio_fifo_size(fifo_.get()) % frame) % frame) &&
          EncodeWholeFrames() && avcodec_send_frame(codec_.get(), nullptr) >= 0)
        WritePackets();
    }
    const bool written = av_write_trailer(format_.get()) >= 0;
    format_.reset();
    if (written && with_tags_) InsertAsfAttributes(path_, tags_);
  }

 private:
  TWmaEncoder(std::string path, int channels, bool with_tags)
      : path_(std::move(path)), channels_(channels), with_tags_(with_tags) {}

  bool Start(DWORD freq, DWORD bitrate) {
    const int rate = EncoderRateFor(freq);
    codec_ = OpenCodec(rate, channels_, bitrate);
    if (!codec_) return false;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels_);
    SwrContext* raw_swr = nullptr;
    if (swr_alloc_set_opts2(&raw_swr, &layout, AV_SAMPLE_FMT_FLTP, rate, &layout, AV_SAMPLE_FMT_S16,
                            static_cast<int>(freq), 0, nullptr) < 0)
      return false;
    resampler_.reset(raw_swr);
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels_, codec_->frame_size));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (swr_init(resampler_.get()) < 0 || !fifo_ || !packet_ || !frame_) return false;
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = rate;
    frame_->nb_samples = codec_->frame_size;
    // Decoders give no output for the first frame, which only primes them: it is silence.
    if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 ||
        av_frame_get_buffer(frame_.get(), 0) < 0 || !QueueSilence(codec_->frame_size))
      return false;
    return OpenFile();
  }

  bool QueueSilence(int count) {
    std::vector<float> zeros(std::size_t(count), 0.0f);
    void* planes[] = {zeros.data(), zeros.data()};
    return av_audio_fifo_write(fifo_.get(), planes, count) == count;
  }

  bool OpenFile() {
    AVFormatContext* raw_format = nullptr;
    if (avformat_alloc_output_context2(&raw_format, nullptr, "asf", nullptr) < 0) return false;
    format_.reset(raw_format);
    // Without this the muxer adds an attribute naming itself.
    format_->flags |= AVFMT_FLAG_BITEXACT;
    stream_ = avformat_new_stream(format_.get(), nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0)
      return false;
    stream_->time_base = codec_->time_base;
    // "file:" keeps a name with a colon from being read as a protocol.
    return avio_open(&format_->pb, ("file:" + path_).c_str(), AVIO_FLAG_WRITE) >= 0 &&
           avformat_write_header(format_.get(), nullptr) >= 0;
  }

  // Converts count input frames (none: drains the resampler) into the queue.
  bool Resample(const uint8_t** in, int count) {
    const int room = swr_get_out_samples(resampler_.get(), count);
    if (room < 0) return Fail();
    std::vector<float> out(std::size_t(room) * channels_ + 1);
    uint8_t* planes[] = {reinterpret_cast<uint8_t*>(out.data()),
                         reinterpret_cast<uint8_t*>(out.data() + room)};
    const int converted = swr_convert(resampler_.get(), planes, room, in, count);
    void* written[] = {planes[0], planes[1]};
    if (converted < 0 || av_audio_fifo_write(fifo_.get(), written, converted) != converted)
      return Fail();
    return true;
  }

  bool EncodeWholeFrames() {
    const int frame = codec_->frame_size;
    while (av_audio_fifo_size(fifo_.get()) >= frame) {
      if (av_frame_make_writable(frame_.get()) < 0 ||
          av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), frame) != frame)
        return Fail();
      frame_->pts = next_pts_;
      next_pts_ += frame;
      if (avcodec_send_frame(codec_.get(), frame_.get()) < 0 || !WritePackets()) return Fail();
    }
    return true;
  }

  bool WritePackets() {
    while (true) {
      const int received = avcodec_receive_packet(codec_.get(), packet_.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (received < 0) return false;
      // Each packet is one frame; numbering them from 0 starts the file at time 0.
      packet_->pts = packet_->dts = written_frames_ * codec_->frame_size;
      packet_->duration = codec_->frame_size;
      packet_->stream_index = stream_->index;
      ++written_frames_;
      av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
      if (av_write_frame(format_.get(), packet_.get()) < 0) return false;
    }
  }

  bool Fail() { return failed_ = true, false; }

  std::string path_;
  int channels_;
  bool with_tags_;
  bool tags_done_ = false;
  bool failed_ = false;
  TAsfAttributes tags_;
  TCodec codec_;
  std::unique_ptr<AVFormatContext, FormatFreer> format_;
  AVStream* stream_ = nullptr;
  std::unique_ptr<SwrContext, SwrFreer> resampler_;
  std::unique_ptr<AVAudioFifo, FifoFreer> fifo_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  std::int64_t next_pts_ = 0;
  std::int64_t written_frames_ = 0;
};

THandleTable<HWMENCODE, TWmaEncoder>& Encoders() {
  static THandleTable<HWMENCODE, TWmaEncoder> encoders;
  return encoders;
}

TWmaEncoder* Find(HWMENCODE handle) { return Encoders().Find(handle); }

int ChannelsOf(DWORD flags) { return (flags & BASS_SAMPLE_MONO) ? 1 : 2; }

}  // namespace

const DWORD* BASS_WMA_EncodeGetRates(DWORD freq, DWORD flags) {
  static std::vector<DWORD> rates;
  rates.clear();
  const int rate = EncoderRateFor(freq);
  const int channels = ChannelsOf(flags);
  for (const DWORD bitrate : CandidateBitrates) {
    if (bitrate > DWORD(rate) * DWORD(channels) * 4) break;
    const TCodec codec = OpenCodec(rate, channels, bitrate);
    if (codec && EncoderKeeps(*codec, bitrate)) rates.push_back(bitrate);
  }
  if (rates.empty()) return nullptr;
  rates.push_back(0);
  return rates.data();
}

HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD flags, DWORD bitrate, const char* file) {
  if (!file) return 0;
  auto encoder = TWmaEncoder::Open(freq, ChannelsOf(flags), bitrate, file,
                                   (flags & BASS_WMA_ENCODE_TAGS) != 0);
  return Encoders().Add(std::move(encoder));
}

BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* name, const char* text) {
  TWmaEncoder* encoder = Find(handle);
  return encoder && encoder->SetTag(name, text);
}

BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void* buffer, DWORD length) {
  TWmaEncoder* encoder = Find(handle);
  return encoder && encoder->Write(buffer, length);
}

void BASS_WMA_EncodeClose(HWMENCODE handle) {
  if (const std::unique_ptr<TWmaEncoder> encoder = Encoders().Remove(handle)) encoder->Finish();
}
