// Prints, as one JSON object, what InspectSource makes of a path ("info") and what the
// reader of the path's kind reports ("reader"), for the end-to-end tests.
// Usage: probe_inspect PATH
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/AudioFormat.h"
#include "app/InspectSource.h"
#include "readers/MPEGaudio.h"
#include "readers/OggVorbis.h"
#include "readers/WAVfile.h"
#include "readers/WMAfile.h"

namespace {
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

class TJsonObject {
 public:
  TJsonObject& Add(std::string_view key, const std::string& json) {
    text_ += (text_.empty() ? "{" : ", ") + Quoted(key) + ": " + json;
    return *this;
  }
  TJsonObject& Text(std::string_view key, std::string_view value) {
    return Add(key, Quoted(value));
  }
  TJsonObject& Num(std::string_view key, double value) { return Add(key, Number(value)); }
  TJsonObject& Bool(std::string_view key, bool value) { return Add(key, value ? "true" : "false"); }
  std::string Json() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

std::string ReaderJson(const std::string& path) {
  TJsonObject o;
  switch (AudioFormatOf(path)) {
    case TAudioFormat::WAV: {
      TWAVfile r;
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
  TAInfo info;
  InspectSource(path, info);
  TJsonObject record;
  record.Text("Path", info.Path).Num("Duration", info.Duration).Text("Title", info.Title);
  record.Text("Album", info.Album).Text("Artist", info.Artist).Text("Comment", info.Comment);
  record.Text("Genre", info.Genre).Text("Year", info.Year);
  std::printf(
      "%s\n",
      TJsonObject().Add("info", record.Json()).Add("reader", ReaderJson(path)).Json().c_str());
  return 0;
}
