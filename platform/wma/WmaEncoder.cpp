// WMA encoding of the WMA module, behind the audio layer's BASS_WMA_Encode functions: the wmav2
// encoder of libavcodec, fed through libswresample, into an ASF file that libavformat writes
// through our own file writer. The writer adds the attributes to the header as it passes
// (AsfAttributes), because the ASF muxer would write each one twice; every write is checked, and a
// failing call leaves the system's reason in errno.
extern "C" {
#include <libavutil/channel_layout.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/audio/Bass.h"
#include "platform/wma/AsfAttributes.h"
#include "platform/wma/LibavHandles.h"
#include "platform/wma/WmaEntryPoints.h"

namespace {

// The output context of the muxer: freed, with its I/O context and buffer, by its owner.
struct OutputFormatFreer {
  void operator()(AVFormatContext* c) const {
    if (c->pb) {
      av_freep(&c->pb->buffer);
      avio_context_free(&c->pb);
    }
    avformat_free_context(c);
  }
};

// The file the muxer writes. The muxer writes its header first and writes it again, with the
// final sizes, after the last packet; each time the attributes are added to the header on its
// way to the file, and every byte behind the header lands that many bytes further on.
class TAsfFileWriter {
 public:
  explicit TAsfFileWriter(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_ < 0) error_ = errno;
  }
  ~TAsfFileWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  TAsfFileWriter(const TAsfFileWriter&) = delete;
  TAsfFileWriter& operator=(const TAsfFileWriter&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The system's reason of the first failure, 0 while there is none.
  int Error() const { return error_; }
  void SetAttributes(TAsfAttributes attributes) { attributes_ = std::move(attributes); }

  // The muxer's header (with the start of the data object) is complete: from now on the
  // bytes go to the file.
  bool EndOfHeader() {
    capturing_ = false;
    return WriteHeader();
  }
  // Writes the header as the muxer rewrote it at its end and closes the file.
  bool Close() {
    bool ok = WriteHeader();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ok = Failed(errno);
    return ok && error_ == 0;
  }

  static int WritePacket(void* opaque, uint8_t* bytes, int count) {
    auto* self = static_cast<TAsfFileWriter*>(opaque);
    return self->Write(bytes, static_cast<std::size_t>(count)) ? count : AVERROR(EIO);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<TAsfFileWriter*>(opaque);
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(self->end_);
    whence &= ~AVSEEK_FORCE;
    const int64_t base = whence == SEEK_CUR   ? static_cast<int64_t>(self->pos_)
                         : whence == SEEK_END ? static_cast<int64_t>(self->end_)
                                              : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (offset < -base) return AVERROR(EINVAL);
    self->pos_ = static_cast<std::uint64_t>(base + offset);
    return static_cast<int64_t>(self->pos_);
  }

 private:
  bool Write(const uint8_t* bytes, std::size_t count) {
    if (fd_ < 0 || error_ != 0) return false;
    // The header's bytes are kept, to be written with the attributes.
    const std::uint64_t kept_end = capturing_ ? pos_ + count : header_.size();
    if (pos_ < kept_end) {
      const std::size_t kept =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, kept_end - pos_));
      if (header_.size() < pos_ + kept) header_.resize(pos_ + kept);
      std::memcpy(header_.data() + pos_, bytes, kept);
      Advance(kept);
      bytes += kept;
      count -= kept;
    }
    if (count > 0 && !WriteAt(pos_ + grow_, bytes, count)) return false;
    Advance(count);
    return true;
  }

  void Advance(std::size_t count) {
    pos_ += count;
    end_ = std::max(end_, pos_);
  }

  bool WriteHeader() {
    if (fd_ < 0 || error_ != 0) return false;
    std::string header = header_;
    // Not an ASF header: the muxer failed before, and says so itself.
    if (!AddAsfAttributes(header, attributes_)) return Failed(EINVAL);
    grow_ = header.size() - header_.size();
    return WriteAt(0, reinterpret_cast<const uint8_t*>(header.data()), header.size());
  }

  bool WriteAt(std::uint64_t at, const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const ssize_t n = ::pwrite(fd_, bytes, count, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Failed(n < 0 ? errno : ENOSPC);
      bytes += n;
      count -= static_cast<std::size_t>(n);
      at += static_cast<std::uint64_t>(n);
    }
    return true;
  }

  bool Failed(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
    return false;
  }

  TAsfAttributes attributes_;
  int fd_;
  int error_ = 0;
  bool capturing_ = true;
  std::string header_;
  std::uint64_t pos_ = 0;   // where the muxer writes next, in its own counting
  std::uint64_t end_ = 0;   // the muxer's file size, in its own counting
  std::uint64_t grow_ = 0;  // the size of the attributes in the file
};

// wmav2 takes rates from 8000 to 48000 Hz; others are resampled to the nearest common rate.
int EncoderRateFor(DWORD rate) {
  if (rate < 8000) return 8000;
  if (rate <= 48000) return static_cast<int>(rate);
  return rate % 44100 == 0 ? 44100 : 48000;
}

TCodecPtr OpenCodec(int rate, int channels, DWORD bitrate) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  if (!encoder || rate <= 0) return nullptr;
  TCodecPtr codec(avcodec_alloc_context3(encoder));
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
  // Null when the encoder or the file cannot be opened; errno then tells why.
  static std::unique_ptr<TWmaEncoder> Open(DWORD freq, int channels, DWORD bitrate,
                                           const std::string& path, bool with_tags) {
    av_log_set_level(AV_LOG_QUIET);
    auto encoder = std::unique_ptr<TWmaEncoder>(new TWmaEncoder(path, channels, with_tags));
    if (encoder->Start(freq, bitrate)) return encoder;
    errno = encoder->SystemError();
    return nullptr;
  }

  // The system's reason of a failure: the file's, else EIO for one of the encoder's own.
  int SystemError() const {
    return writer_ && writer_->Error() != 0 ? writer_->Error() : failed_ ? EIO : EINVAL;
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
    const DWORD frame_bytes = 2 * DWORD(channels_);
    if ((length > 0 && !buffer) || length % frame_bytes != 0) return errno = EINVAL, false;
    const uint8_t* in[] = {static_cast<const uint8_t*>(buffer)};
    if (!EndTags() || !Resample(in, static_cast<int>(length / frame_bytes)) || !EncodeWholeFrames())
      return errno = SystemError(), false;
    return true;
  }

  // Encodes what is left and completes the file; false, with errno, when it is not whole.
  bool Finish() {
    bool ok = EndTags() && Resample(nullptr, 0);
    // Silence fills the last frame.
    const int frame = codec_->frame_size;
    ok = ok && QueueSilence((frame - av_audio_fifo_size(fifo_.get()) % frame) % frame) &&
         EncodeWholeFrames() && avcodec_send_frame(codec_.get(), nullptr) >= 0 && WritePackets();
    ok = av_write_trailer(format_.get()) >= 0 && ok;
    avio_flush(format_->pb);
    ok = writer_->Close() && ok;
    if (!ok) failed_ = true;
    const int error = SystemError();
    format_.reset();
    return ok || (errno = error, false);
  }

 private:
  TWmaEncoder(std::string path, int channels, bool with_tags)
      : path_(std::move(path)), channels_(channels), with_tags_(with_tags) {}

  // The tags are complete once the audio begins: the header goes to the file with them.
  bool EndTags() {
    tags_done_ = true;
    if (failed_) return false;
    if (header_ended_) return true;
    header_ended_ = true;
    writer_->SetAttributes(with_tags_ ? tags_ : TAsfAttributes{});
    return writer_->EndOfHeader() || Fail();
  }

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
    writer_ = std::make_unique<TAsfFileWriter>(path_);
    if (!writer_->IsOpen()) return false;
    constexpr int BufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    if (!buffer) return false;
    format_->pb = avio_alloc_context(buffer, BufferSize, 1, writer_.get(), nullptr,
                                     &TAsfFileWriter::WritePacket, &TAsfFileWriter::Seek);
    if (!format_->pb) {
      av_free(buffer);
      return false;
    }
    // The header stays with the writer until the tags are complete.
    if (avformat_write_header(format_.get(), nullptr) < 0) return false;
    avio_flush(format_->pb);
    return writer_->Error() == 0;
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
  TCodecPtr codec_;
  std::unique_ptr<TAsfFileWriter> writer_;
  bool header_ended_ = false;
  std::unique_ptr<AVFormatContext, OutputFormatFreer> format_;
  AVStream* stream_ = nullptr;
  TSwrPtr resampler_;
  TFifoPtr fifo_;
  TPacketPtr packet_;
  TFramePtr frame_;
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

extern "C" {

const DWORD* wmaEncGetRates(DWORD freq, DWORD flags) {
  static std::vector<DWORD> rates;
  rates.clear();
  const int rate = EncoderRateFor(freq);
  const int channels = ChannelsOf(flags);
  for (const DWORD bitrate : CandidateBitrates) {
    if (bitrate > DWORD(rate) * DWORD(channels) * 4) break;
    const TCodecPtr codec = OpenCodec(rate, channels, bitrate);
    if (codec && EncoderKeeps(*codec, bitrate)) rates.push_back(bitrate);
  }
  if (rates.empty()) return nullptr;
  rates.push_back(0);
  return rates.data();
}

HWMENCODE wmaEncOpenFile(DWORD freq, DWORD flags, DWORD bitrate, const char* file) {
  if (!file) return errno = EINVAL, 0;
  auto encoder = TWmaEncoder::Open(freq, ChannelsOf(flags), bitrate, file,
                                   (flags & BASS_WMA_ENCODE_TAGS) != 0);
  return Encoders().Add(std::move(encoder));
}

BOOL wmaEncSetTag(HWMENCODE handle, const char* name, const char* text) {
  TWmaEncoder* encoder = Find(handle);
  return encoder && encoder->SetTag(name, text);
}

BOOL wmaEncWrite(HWMENCODE handle, const void* buffer, DWORD length) {
  TWmaEncoder* encoder = Find(handle);
  return encoder && encoder->Write(buffer, length);
}

BOOL wmaEncClose(HWMENCODE handle) {
  const std::unique_ptr<TWmaEncoder> encoder = Encoders().Remove(handle);
  if (!encoder) return errno = EINVAL, false;
  return encoder->Finish();
}

}  // extern "C"
