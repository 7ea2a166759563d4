// Prints, as one JSON object, what InspectSource makes of a path ("info") and what the
// reader of the path's kind reports ("reader"), for the end-to-end tests.
// Usage: probe_inspect PATH
#include <cstdio>
#include <exception>
#include <string>

#include "ProbeJson.h"
#include "core/AudioFormat.h"
#include "readers/InspectSource.h"
#include "readers/MPEGaudio.h"
#include "readers/OggVorbis.h"
#include "readers/WAVfile.h"
#include "readers/WMAfile.h"

namespace {

// Picks the reader by the format the path's name gives and records whether its ReadInfo succeeded,
// whether it is valid and the fields that reader offers; an unknown format gives {}.
std::string ReaderJson(const std::string& path) {
  TProbeJson o;
  switch (AudioFormatOf(path)) {
    case TAudioFormat::WAV: {
      TWAVfile r;
      // Since C++17 the object of each chained call is evaluated before that call's arguments, so
      // ReadInfo runs before IsValid and Duration read its results.
      o.Bool("read", r.ReadInfo(path)).Bool("valid", r.IsValid()).Num("seconds", r.Duration());
      o.Num("channels", r.Channels()).Num("sample_rate", r.SampleRate());
      o.Num("bits", r.BitsPerSample()).Num("file_size", r.FileSize());
      break;
    }
    case TAudioFormat::MP3: {
      TMPEGaudio r;
      o.Bool("read", r.ReadInfo(path)).Bool("valid", r.IsValid()).Num("seconds", r.Duration());
      break;
    }
    case TAudioFormat::WMA: {
      TWMAfile r;
      o.Bool("read", r.ReadInfo(path)).Bool("valid", r.IsValid()).Num("seconds", r.Duration());
      o.Text("title", r.Title()).Text("artist", r.Artist()).Text("album", r.Album());
      o.Text("year", r.Year()).Text("genre", r.Genre()).Text("comment", r.Comment());
      break;
    }
    case TAudioFormat::OGG: {
      TOggVorbis r;
      // An exception from the Ogg reader is recorded under "error" instead of "read", and the
      // fields below are still written from whatever state the reader was left in.
      try {
        o.Bool("read", r.ReadInfo(path));
      } catch (const std::exception& error) {
        o.Text("error", error.what());
      }
      o.Bool("valid", r.IsValid()).Num("seconds", r.Duration()).Num("bitrate", r.BitRate());
      o.Num("channels", r.Channels()).Num("sample_rate", r.SampleRate());
      o.Text("title", r.Title()).Text("artist", r.Artist()).Text("album", r.Album());
      o.Text("date", r.Date()).Text("genre", r.Genre()).Text("comment", r.Comment());
      break;
    }
    case TAudioFormat::Unknown:
      break;
  }
  return o.Json();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: probe_inspect PATH\n");
    return 2;
  }
  const std::string path = argv[1];
  // InspectSource fills this record from the path; its fields go under "info", beside the reader's
  // own view under "reader", so the tests can compare the two.
  TAInfo info;
  InspectSource(path, info);
  TProbeJson record;
  record.Text("Path", info.Path).Num("Duration", info.Duration).Text("Title", info.Title);
  record.Text("Album", info.Album).Text("Artist", info.Artist).Text("Comment", info.Comment);
  record.Text("Genre", info.Genre).Text("Year", info.Year);
  // ReaderJson returns encoded JSON, so Raw inserts it unchanged; the whole result is printed as
  // one line.
  std::printf("%s\n",
              TProbeJson().Object("info", record).Raw("reader", ReaderJson(path)).Json().c_str());
  return 0;
}
