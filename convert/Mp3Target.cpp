// The MP3 target: one TLameCoder decodes and encodes the source, then the result gets an
// ID3v1 tag built from the item.
#include <charconv>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "convert/BatchDriver.h"
#include "core/GenreList.h"
#include "lamecoder/LameCoder.h"
#include "readers/ID3v1.h"

namespace {

// Publishes the coder as RunningCoder for exactly its running time, so Abort never
// reaches a destroyed coder, also when the run raises an error.
class TRunningCoderScope {
 public:
  explicit TRunningCoderScope(TLameCoder& coder) { RunningCoder = &coder; }
  ~TRunningCoderScope() { RunningCoder = nullptr; }
  TRunningCoderScope(const TRunningCoderScope&) = delete;
  TRunningCoderScope& operator=(const TRunningCoderScope&) = delete;
};

// A genre given as a whole number keeps its low 8 bits; a name is looked up.
std::uint8_t GenreIndexOf(const std::string& genre) {
  std::int32_t number = 0;
  const char* first = genre.data();
  const char* last = genre.data() + genre.size();
  if (last - first > 1 && first[0] == '+' && first[1] != '-') ++first;
  const auto [end, error] = std::from_chars(first, last, number);
  if (first != last && error == std::errc() && end == last)
    return static_cast<std::uint8_t>(number & 0xFF);
  return static_cast<std::uint8_t>(GenreNumber(genre));
}

// The item's texts as an ID3v1 tag at the end of the file. A failure costs the tag only.
void SaveItemTag(const TAInfo& info, const std::string& path) {
  try {
    TID3v1 tag;
    tag.SetTitle(info.Title);
    tag.SetAlbum(info.Album);
    tag.SetArtist(info.Artist);
    tag.SetComment(info.Comment);
    tag.SetGenreIndex(GenreIndexOf(info.Genre));
    tag.SetYear(info.Year);
    tag.SaveTag(path);
  } catch (const std::exception&) {
  }
}

}  // namespace

void RequestAbort() {
  if (RunningCoder) RunningCoder->Abort();
  AbortRequested = true;
}

void TBatchDriver::ConvertToMP3(TAInfo info) {
  const std::string dest = DestinationName(info, ".mp3");
  view_.SetCurrentFileText(dest);
  // The coder writes the result's temporary file by its name.
  TResultFile result(dest);
  result.CloseHandle();
  bool any_audio = false;
  {
    const auto coder = std::make_unique<TLameCoder>();
    const TRunningCoderScope running(*coder);
    coder->CDInput = CDMode;
    if (CDMode) {
      coder->CDDrive = CDDrive;
      coder->CDTrack = CDTrackNumber(info.Path);
    }
    coder->OnProgress = [this, &any_audio](TLameCoder& sender, std::uint16_t percent) {
      any_audio = true;
      LameProgress(sender, percent);
    };
    coder->ProcessMessages = [this] { view_.ProcessMessages(); };
    coder->SetInputFiles({info.Path});
    coder->SetOutputFiles({result.TempPath()});
    coder->SetEnableVBR(Settings.IsVBR());
    coder->SetWriteVBRHeader(Settings.IsVBR());
    coder->SetBitrate(static_cast<std::uint32_t>(Settings.MP3Bitrate));
    coder->SetMaxBitrate(320);
    try {
      coder->EncodeFiles();
    } catch (const ELameReadError& error) {
      throw EUnconverted(error.what());
    } catch (const ELameSourceError&) {
      if (BASS_ErrorGetCode() == BASS_ERROR_WMA) throw EUnconverted(WmaNotAvailableText());
      throw EUnconverted("It cannot be opened as audio.");
    } catch (const ELameWriteError& error) {
      throw EResultError("write", dest, error.SystemError);
    } catch (const ELameOutputError& error) {
      throw EResultError("create", dest, error.SystemError);
    }
  }
  // The coder neither clears nor tests the flag; Abort sets it together with the coder's own.
  const bool aborted = AbortRequested;
  if (!any_audio && !aborted) throw EUnconverted("It holds no audio.");
  SaveItemTag(info, result.TempPath());
  CommitResult(result, aborted);
}

void TBatchDriver::LameProgress(TLameCoder&, std::uint16_t percent_complete) {
  ShowProgress(percent_complete);
}
