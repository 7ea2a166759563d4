/*
 * Fills the encoder's format and tag records for one conversion.
 */
#include "convert/OggRecords.h"

TVorbisEncFormat MakeVorbisEncFormat(int channels, std::uint32_t sample_rate, float quality) {
  TVorbisEncFormat format;
  // Any count but 1 becomes stereo: 6 channels give 2.
  format.Channels = channels == 1 ? 1 : 2;
  format.SampleRate = sample_rate;
  format.Quality = quality;
  return format;
}

TVorbisEncTags MakeVorbisEncTags(const TOggTagTexts& texts) {
  TVorbisEncTags tags;
  // Pointers into the strings, not copies: changing a string afterwards may leave them dangling.
  tags.Artist = texts.Artist.c_str();
  tags.Album = texts.Album.c_str();
  tags.Title = texts.Title.c_str();
  tags.Comment = texts.Comment.c_str();
  tags.Genre = texts.Genre.c_str();
  tags.Encoder = texts.Encoder.c_str();
  tags.Time = texts.Time.c_str();
  return tags;
}
