#pragma once
// One Ogg Vorbis stream being encoded with libvorbisenc's VBR mode and paged by libogg.
// The Ogg bytes it produces wait in a queue until the caller takes them.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Comment names and their texts, in order; empty texts are left out.
using TVorbisComments = std::vector<std::pair<std::string, std::string>>;

class TVorbisStreamEncoder {
 public:
  // Null when libvorbisenc refuses the channels, rate or quality.
  static std::unique_ptr<TVorbisStreamEncoder> Open(int channels, long rate, float quality,
                                                    const TVorbisComments& comments);
  ~TVorbisStreamEncoder();
  TVorbisStreamEncoder(const TVorbisStreamEncoder&) = delete;
  TVorbisStreamEncoder& operator=(const TVorbisStreamEncoder&) = delete;

  int Channels() const { return channels_; }
  long NominalBitrate() const { return info_.bitrate_nominal; }
  // Encodes frames of interleaved little-endian signed 16-bit PCM.
  void Encode(const std::uint8_t* pcm, std::size_t frames);
  // Ends the stream; the queue then holds all of its remaining bytes.
  void Finish();
  // Moves up to max queued bytes to out and returns their number.
  std::size_t Take(std::uint8_t* out, std::size_t max);
  std::size_t Queued() const { return queue_.size() - queue_start_; }

 private:
  TVorbisStreamEncoder() = default;
  bool Start(int channels, long rate, float quality, const TVorbisComments& comments);
  void DrainBlocks();
  void Queue(const ogg_page& page);

  int channels_ = 0;
  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  ogg_stream_state stream_{};
  std::vector<std::uint8_t> queue_;
  std::size_t queue_start_ = 0;
};
