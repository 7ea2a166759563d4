#include "readers/InspectSource.h"

#include <exception>

#include "core/AudioFormat.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "readers/MPEGaudio.h"
#include "readers/OggVorbis.h"
#include "readers/WAVfile.h"
#include "readers/WMAfile.h"

namespace {
// The file name without its last four characters (meant to be ".ext", whatever the
// extension's real length); empty for a name of four characters or fewer.
std::string FallbackTitle(const std::string& path) {
  const std::string name = FileNamePart(path);
  const std::size_t chars = Utf8Length(name);
  return chars > 4 ? Utf8Prefix(name, chars - 4) : std::string();
}

void SetTexts(TAInfo& info, const std::string& title, const std::string& artist,
              const std::string& album, const std::string& year, const std::string& genre,
              const std::string& comment) {
  info.Title = LimitText(title);
  info.Artist = LimitText(artist);
  info.Album = LimitText(album);
  info.Year = LimitText(year);
  info.Genre = LimitText(genre);
  info.Comment = LimitText(comment);
}

void ReadMP3(const std::string& path, TAInfo& info) {
  TMPEGaudio mpeg;
  if (!mpeg.ReadInfo(path) || !mpeg.IsValid()) return;
  info.Duration = static_cast<float>(mpeg.Duration() / 60);
  // An ID3v1 tag wins even when its fields are blank.
  if (const TID3v1& v1 = mpeg.ID3v1Tag(); v1.TagFound()) {
    SetTexts(info, v1.Title(), v1.Artist(), v1.Album(), v1.Year(), v1.GenreName(), v1.Comment());
  } else if (const TID3v2& v2 = mpeg.ID3v2Tag(); v2.TagFound()) {
    SetTexts(info, v2.Title(), v2.Artist(), v2.Album(), v2.Year(), v2.Genre(), v2.Comment());
  }
}

// The reader of the file's kind fills the duration and the texts; a file it does not
// accept leaves them empty.
void ReadSource(const std::string& path, TAInfo& info) {
  switch (AudioFormatOf(path)) {
    case TAudioFormat::WAV: {
      TWAVfile wav;
      // A WAV file carries no texts for this program.
      if (wav.ReadInfo(path) && wav.IsValid())
        info.Duration = static_cast<float>(wav.Duration() / 60);
      break;
    }
    case TAudioFormat::MP3:
      ReadMP3(path, info);
      break;
    case TAudioFormat::WMA: {
      TWMAfile wma;
      if (!wma.ReadInfo(path) || !wma.IsValid()) break;
      info.Duration = static_cast<float>(wma.Duration() / 60);
      SetTexts(info, wma.Title(), wma.Artist(), wma.Album(), wma.Year(), wma.Genre(),
               wma.Comment());
      break;
    }
    case TAudioFormat::OGG: {
      TOggVorbis ogg;
      if (!ogg.ReadInfo(path) || !ogg.IsValid()) break;
      info.Duration = static_cast<float>(ogg.Duration() / 60);
      SetTexts(info, ogg.Title(), ogg.Artist(), ogg.Album(), ogg.Date(), ogg.Genre(),
               ogg.Comment());
      break;
    }
    case TAudioFormat::Unknown:
      break;
  }
}
}  // namespace

void InspectSource(const std::string& path, TAInfo& info) {
  info = TAInfo{};
  info.Path = path;
  const std::string fallback_title = FallbackTitle(path);
  try {
    ReadSource(path, info);
  } catch (const std::exception&) {
    // The Ogg reader's open error: the file counts as unreadable. Texts already copied
    // stay, as for any other reader that gives up part way.
  }
  info.Path = TrimControl(info.Path);
  for (std::string* text :
       {&info.Title, &info.Album, &info.Artist, &info.Comment, &info.Genre, &info.Year})
    *text = TrimControl(*text);
  if (info.Title.empty()) info.Title = fallback_title;
}
