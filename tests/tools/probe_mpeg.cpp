// Prints, as one JSON object, what TMPEGaudio and its two tag readers make of a file, for
// the end-to-end tests. Usage: probe_mpeg PATH
#include <cstdio>
#include <string>

#include "ProbeJson.h"
#include "readers/MPEGaudio.h"

namespace {
// Every field is written whether or not the tag was found, so the tests also see what an absent
// tag reports.
TProbeJson ID3v1Json(const TID3v1& tag) {
  TProbeJson o;
  o.Bool("found", tag.TagFound()).Num("version", tag.TagVersion());
  o.Text("title", tag.Title()).Text("artist", tag.Artist()).Text("album", tag.Album());
  o.Text("year", tag.Year()).Text("comment", tag.Comment()).Num("track", tag.Track());
  return o.Num("genre_index", tag.GenreIndex()).Text("genre_name", tag.GenreName());
}

// The ID3v2 counterpart adds the tag's size, the track both as a number and as its text, and the
// further text frames.
TProbeJson ID3v2Json(const TID3v2& tag) {
  TProbeJson o;
  o.Bool("found", tag.TagFound()).Num("version", tag.TagVersion()).Num("size", tag.TagSize());
  o.Text("title", tag.Title()).Text("artist", tag.Artist()).Text("album", tag.Album());
  o.Num("track", tag.Track()).Text("track_text", tag.TrackText()).Text("year", tag.Year());
  o.Text("genre", tag.Genre()).Text("comment", tag.Comment()).Text("composer", tag.Composer());
  o.Text("encoder", tag.Encoder()).Text("copyright", tag.Copyright());
  return o.Text("language", tag.Language()).Text("link", tag.Link());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: probe_mpeg PATH\n");
    return 2;
  }
  TMPEGaudio mpeg;
  // The result of ReadInfo is kept apart; every field below is printed whether it succeeded or
  // not.
  const bool read = mpeg.ReadInfo(argv[1]);
  // The fields of the VBR header go into their own object, nested under "vbr" below.
  TProbeJson vbr;
  vbr.Bool("found", mpeg.VBR().Found)
      .Num("frames", mpeg.VBR().Frames)
      .Num("bytes", mpeg.VBR().Bytes);
  TProbeJson o;
  o.Bool("read", read).Bool("valid", mpeg.IsValid()).Num("duration", mpeg.Duration());
  o.Num("bitrate", mpeg.BitRate()).Num("sample_rate", mpeg.SampleRate());
  // Position of the frame the reader settled on, next to the nested VBR object.
  o.Num("frame_position", mpeg.Frame().Position).Object("vbr", vbr);
  o.Object("id3v1", ID3v1Json(mpeg.ID3v1Tag())).Object("id3v2", ID3v2Json(mpeg.ID3v2Tag()));
  std::printf("%s\n", o.Json().c_str());
  return 0;
}
