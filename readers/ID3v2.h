#pragma once
// TID3v2 reads the ID3v2 tag (versions 2.2, 2.3 and 2.4) at the start of an audio file:
// whether there is one, its version and size, and the texts of sixteen known frames.
// It never writes. Texts come out as UTF-8.
#include <array>
#include <cstdint>
#include <string>

#include "readers/FileBytes.h"

// The bytes an ID3v2 tag takes at the start of a file, from its 10-byte header: the four
// size bytes (taken whole), the header, and a footer when its flag is set; 0 when the header
// is not an ID3v2 header or the size exceeds file_size.
std::uint64_t ID3v2TagSize(TByteSpan header, std::uint64_t file_size);

class TID3v2 {
 public:
  TID3v2();
  void Clear();
  // False only when the first 10 bytes of the file cannot be read; never throws.
  bool ReadTag(const std::string& path);

  bool TagFound() const { return tag_found_; }
  std::uint8_t TagVersion() const { return tag_version_; }
  // Bytes the tag occupies from the start of the file; 0 without a tag or when the size
  // in the header exceeds the file.
  std::int32_t TagSize() const { return tag_size_; }

  std::string Title() const { return title_; }
  std::string Artist() const { return artist_; }
  std::string Album() const { return album_; }
  std::uint16_t Track() const { return track_; }
  std::string TrackText() const { return track_text_; }
  std::string Year() const { return year_; }
  std::string Genre() const { return genre_; }
  std::string Comment() const { return comment_; }
  std::string Composer() const { return composer_; }
  std::string Encoder() const { return encoder_; }
  std::string Copyright() const { return copyright_; }
  std::string Language() const { return language_; }
  std::string Link() const { return link_; }

  // The kept data of the sixteen known frames, in the order of the reader's frame table.
  using TItems = std::array<std::string, 16>;

 private:
  void Derive(const TItems& items);

  bool tag_found_ = false;
  std::uint8_t tag_version_ = 0;
  std::int32_t tag_size_ = 0;
  std::string title_, artist_, album_, track_text_, year_, genre_, comment_, composer_, encoder_,
      copyright_, language_, link_;
  std::uint16_t track_ = 0;
};
