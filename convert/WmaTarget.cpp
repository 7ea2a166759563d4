// The WMA target: the source's PCM through the audio layer's WMA encoder, which writes the
// file itself, with the item's texts as six attributes.
#include <span>
#include <stdexcept>

#include "convert/BatchDriver.h"
#include "convert/Pcm16Reader.h"
#include "convert/WmaBitrate.h"

namespace {

// The encoder of one output file; closing it finishes the file with the audio written so far.
class TWmaOutput {
 public:
  TWmaOutput(DWORD rate, bool mono, DWORD bitrate, const std::string& path)
      : handle_(BASS_WMA_EncodeOpenFile(rate, BASS_WMA_ENCODE_TAGS | (mono ? BASS_SAMPLE_MONO : 0),
                                        bitrate, path.c_str())) {
    if (!handle_) throw std::runtime_error("Cannot create file " + path + ".");
  }
  ~TWmaOutput() { BASS_WMA_EncodeClose(handle_); }
  TWmaOutput(const TWmaOutput&) = delete;
  TWmaOutput& operator=(const TWmaOutput&) = delete;

  void SetTag(const char* name, const std::string& text) {
    BASS_WMA_EncodeSetTag(handle_, name, text.c_str());
  }
  void EndTags() { BASS_WMA_EncodeSetTag(handle_, nullptr, nullptr); }
  void Write(std::span<const std::uint8_t> pcm) {
    if (!BASS_WMA_EncodeWrite(handle_, pcm.data(), static_cast<DWORD>(pcm.size())))
      throw std::runtime_error("Cannot write the WMA file: the disk may be full.");
  }

 private:
  HWMENCODE handle_;
};

}  // namespace

void TBatchDriver::ConvertToWMA(TAInfo info) {
  const std::string dest = DestinationName(info, ".wma");
  view_.SetCurrentFileText(dest);
  AbortRequested = false;
  TBassSession bass(&view_);
  const TSourceStream source = OpenSourceStream(info);
  // A source that cannot be opened gets no output; the batch names it at the end.
  if (!source.IsOpen()) {
    NoteUnconverted(info.Path);
    return;
  }
  const bool mono = source.Channels == 1;
  const std::int32_t bitrate = ChooseWMABitrate(static_cast<std::int32_t>(source.SampleRate), mono);
  TWmaOutput output(source.SampleRate, mono, static_cast<DWORD>(bitrate), dest);
  output.SetTag("Title", info.Title);
  output.SetTag("Author", info.Artist);
  output.SetTag("Description", info.Comment);
  output.SetTag("WM/AlbumTitle", info.Album);
  output.SetTag("WM/Genre", info.Genre);
  output.SetTag("WM/Year", info.Year);
  output.EndTags();

  TPcm16Reader reader(source.Stream.get(), source.EightBit, 10240);
  QWORD done = 0;
  for (auto pcm = reader.Next(); !pcm.empty(); pcm = reader.Next()) {
    output.Write(pcm);
    done += reader.SourceBytes();
    ShowProgress(PercentOf(done, source.Length));
    view_.ProcessMessages();
    // An aborted file is finished with the audio so far, without the 100 % mark.
    if (AbortRequested) return;
  }
  ShowProgress(100);
}

std::int32_t TBatchDriver::ChooseWMABitrate(std::int32_t rate, bool mono) const {
  const DWORD* offered =
      BASS_WMA_EncodeGetRates(static_cast<DWORD>(rate), mono ? BASS_SAMPLE_MONO : 0);
  return NearestWMABitrate(offered, std::int64_t(Settings.WMABitrate) * 1000);
}
