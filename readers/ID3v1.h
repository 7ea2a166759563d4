#pragma once
// TID3v1 reads and writes the 128-byte ID3v1 tag at the end of an audio file.
// In the file the texts are ISO-8859-1 bytes; in the program they are UTF-8. The object
// keeps each text in its ISO-8859-1 form, so what it reports is what the file will hold.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The genre names by ID3v1 genre number, as the tag reader reports them.
extern const std::array<const char*, 148> ID3v1Genres;

class TID3v1 {
 public:
  TID3v1();
  void Clear();

  bool TagFound() const { return tag_found_; }
  // 1 = ID3v1.0, 2 = ID3v1.1 (with a track number).
  std::uint8_t TagVersion() const { return tag_version_; }
  std::string Title() const;
  std::string Artist() const;
  std::string Album() const;
  std::string Year() const;
  std::string Comment() const;
  std::uint8_t Track() const { return track_; }
  std::uint8_t GenreIndex() const { return genre_index_; }
  // The name of GenreIndex in ID3v1Genres, empty when the number has none.
  std::string GenreName() const;

  // Each text loses its trailing characters of code 32 or below and is then cut to the
  // field's width in characters (30, or 4 for the year).
  void SetTitle(std::string_view text);
  void SetArtist(std::string_view text);
  void SetAlbum(std::string_view text);
  void SetYear(std::string_view text);
  void SetComment(std::string_view text);
  void SetGenreIndex(std::uint8_t index) { genre_index_ = index; }
  void SetTrack(std::uint8_t track) { track_ = track; }

  // Each returns true on success and never throws. ReadTag is true also for a file
  // without a tag (TagFound tells); after a failed ReadTag the object is cleared.
  bool ReadTag(const std::string& path);
  bool RemoveTag(const std::string& path);
  bool SaveTag(const std::string& path);

 private:
  bool tag_found_ = false;
  std::uint8_t tag_version_ = 1;
  // ISO-8859-1 bytes, already trimmed and cut to the field's width.
  std::string title_, artist_, album_, year_, comment_;
  std::uint8_t track_ = 0;
  std::uint8_t genre_index_ = 255;
};
