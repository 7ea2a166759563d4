#include "platform/vorbis/VorbisStreamEncoder.h"

#include <algorithm>
#include <cstring>
#include <random>

std::unique_ptr<TVorbisStreamEncoder> TVorbisStreamEncoder::Open(int channels, long rate,
                                                                 float quality,
                                                                 const TVorbisComments& comments) {
  std::unique_ptr<TVorbisStreamEncoder> encoder(new TVorbisStreamEncoder());
  if (!encoder->Start(channels, rate, quality, comments)) return nullptr;
  return encoder;
}

// Every clear call accepts a zero-initialised state, so a half-done Start cleans up too.
TVorbisStreamEncoder::~TVorbisStreamEncoder() {
  ogg_stream_clear(&stream_);
  vorbis_block_clear(&block_);
  vorbis_dsp_clear(&dsp_);
  vorbis_comment_clear(&comment_);
  vorbis_info_clear(&info_);
}

bool TVorbisStreamEncoder::Start(int channels, long rate, float quality,
                                 const TVorbisComments& comments) {
  channels_ = channels;
  vorbis_info_init(&info_);
  vorbis_comment_init(&comment_);
  if (vorbis_encode_init_vbr(&info_, channels, rate, quality) != 0) return false;
  for (const auto& [name, text] : comments)
    if (!text.empty()) vorbis_comment_add_tag(&comment_, name.c_str(), text.c_str());
  if (vorbis_analysis_init(&dsp_, &info_) != 0 || vorbis_block_init(&dsp_, &block_) != 0)
    return false;
  std::random_device random;
  if (ogg_stream_init(&stream_, static_cast<int>(random())) != 0) return false;

  ogg_packet identification, comment_packet, codebooks;
  if (vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comment_packet, &codebooks) !=
      0)
    return false;
  ogg_stream_packetin(&stream_, &identification);
  ogg_stream_packetin(&stream_, &comment_packet);
  ogg_stream_packetin(&stream_, &codebooks);
  // The audio starts on a page of its own, as Ogg Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&stream_, &page) != 0) Queue(page);
  return true;
}

void TVorbisStreamEncoder::Encode(const std::uint8_t* pcm, std::size_t frames) {
  // libvorbis moves the audio it has not yet analysed to the front of its buffer after every
  // block, so it gets a slice at a time: the less it holds, the less it moves.
  constexpr std::size_t Slice = 1024;
  // Writing no frames would tell libvorbis that the stream has ended.
  while (frames > 0) {
    const std::size_t count = std::min(frames, Slice);
    float** planes = vorbis_analysis_buffer(&dsp_, static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      for (int c = 0; c < channels_; ++c) {
        const std::uint8_t* at = pcm + 2 * (i * channels_ + c);
        const auto sample = static_cast<std::int16_t>(at[0] | at[1] << 8);
        planes[c][i] = sample / 32768.0f;
      }
    }
    vorbis_analysis_wrote(&dsp_, static_cast<int>(count));
    DrainBlocks();
    pcm += count * 2 * channels_;
    frames -= count;
  }
}

void TVorbisStreamEncoder::Finish() {
  vorbis_analysis_wrote(&dsp_, 0);
  DrainBlocks();
  ogg_page page;
  while (ogg_stream_flush(&stream_, &page) != 0) Queue(page);
}

std::size_t TVorbisStreamEncoder::Take(std::uint8_t* out, std::size_t max) {
  const std::size_t count = std::min(max, Queued());
  std::memcpy(out, queue_.data() + queue_start_, count);
  queue_start_ += count;
  if (queue_start_ == queue_.size()) queue_.clear(), queue_start_ = 0;
  return count;
}

void TVorbisStreamEncoder::DrainBlocks() {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
    vorbis_analysis(&block_, nullptr);
    vorbis_bitrate_addblock(&block_);
    while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
      ogg_stream_packetin(&stream_, &packet);
      while (ogg_stream_pageout(&stream_, &page) != 0) Queue(page);
    }
  }
}

void TVorbisStreamEncoder::Queue(const ogg_page& page) {
  queue_.insert(queue_.end(), page.header, page.header + page.header_len);
  queue_.insert(queue_.end(), page.body, page.body + page.body_len);
}
