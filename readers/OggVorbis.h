#pragma once
// An Ogg Vorbis file: whether it holds usable audio, how long it plays and its comments,
// from the identification and comment headers at its start and the last page header
// near its end.
#include <cstdint>
#include <string>

class TOggVorbis {
 public:
  TOggVorbis() = default;

  // Reads the file; true when it was recognised as Ogg Vorbis. Throws std::system_error
  // when the file cannot be opened.
  bool ReadInfo(const std::string& path);

  // One or two channels, a sample rate, more than 0.1 s of play time and a bitrate.
  bool IsValid() const;
  // Seconds: from the last page's sample count, else estimated from the nominal bitrate.
  double Duration() const;
  // Average kbit/s over the whole file (less a leading ID3v2 tag); 0 without a duration.
  std::uint16_t BitRate() const;
  std::uint8_t Channels() const { return channels_; }
  std::uint32_t SampleRate() const { return sample_rate_; }

  // The comments as UTF-8.
  std::string Title() const { return title_; }
  std::string Artist() const { return artist_; }
  std::string Album() const { return album_; }
  std::string Date() const { return date_; }
  std::string Genre() const { return genre_; }
  std::string Comment() const { return comment_; }

 private:
  std::uint64_t file_length_ = 0;
  std::uint64_t id3v2_size_ = 0;
  std::uint8_t channels_ = 0;
  std::uint32_t sample_rate_ = 0;
  std::uint16_t nominal_bitrate_ = 0;  // kbit/s
  std::int32_t samples_ = 0;
  std::string title_, artist_, album_, date_, genre_, comment_;
};
