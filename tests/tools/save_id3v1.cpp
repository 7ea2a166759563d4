// Saves an ID3v1 tag into a file through TID3v1, for the end-to-end tests.
// Usage: save_id3v1 PATH TITLE ARTIST ALBUM YEAR COMMENT GENRE-INDEX TRACK
// Exits 0 when SaveTag succeeded, 1 when it failed.
#include <cstdio>
#include <cstdlib>

#include "readers/ID3v1.h"

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr,
                 "usage: save_id3v1 PATH TITLE ARTIST ALBUM YEAR COMMENT GENRE-INDEX TRACK\n");
    return 2;
  }
  TID3v1 tag;
  tag.SetTitle(argv[2]);
  tag.SetArtist(argv[3]);
  tag.SetAlbum(argv[4]);
  tag.SetYear(argv[5]);
  tag.SetComment(argv[6]);
  tag.SetGenreIndex(static_cast<std::uint8_t>(std::atoi(argv[7])));
  tag.SetTrack(static_cast<std::uint8_t>(std::atoi(argv[8])));
  return tag.SaveTag(argv[1]) ? 0 : 1;
}
