// The WMA target: the source's PCM through the audio layer's WMA encoder, which writes the
// file itself, with the item's texts as six attributes.
#include <cerrno>
#include <stdexcept>

#include "convert/BatchDriver.h"
#include "convert/WmaBitrate.h"

namespace {

// The encoder of one result; it writes the result's temporary file by its name. Finishing
// closes it with the audio written so far; an encoder left unfinished is closed all the same.
class TWmaSink : public TChunkSink {
 public:
  TWmaSink(DWORD rate, bool mono, DWORD bitrate, const TResultFile& result)
      : dest_(result.FinalPath()),
        handle_(BASS_WMA_EncodeOpenFile(rate, BASS_WMA_ENCODE_TAGS | (mono ? BASS_SAMPLE_MONO : 0),
                                        bitrate, result.TempPath().c_str())) {
    if (!handle_) throw EResultError("create", dest_, errno);
  }
  ~TWmaSink() override {
    if (handle_) BASS_WMA_EncodeClose(handle_);
  }
  TWmaSink(const TWmaSink&) = delete;
  TWmaSink& operator=(const TWmaSink&) = delete;

  void SetTag(const char* name, const std::string& text) {
    BASS_WMA_EncodeSetTag(handle_, name, text.c_str());
  }
  void EndTags() { BASS_WMA_EncodeSetTag(handle_, nullptr, nullptr); }

  void Write(std::span<const std::uint8_t> pcm) override {
    if (!BASS_WMA_EncodeWrite(handle_, pcm.data(), static_cast<DWORD>(pcm.size())))
      throw EResultError("write", dest_, errno);
  }
  void Finish(bool) override {
    const HWMENCODE handle = handle_;
    handle_ = 0;
    if (!BASS_WMA_EncodeClose(handle)) throw EResultError("write", dest_, errno);
  }

 private:
  std::string dest_;
  HWMENCODE handle_;
};

}  // namespace

void TBatchDriver::ConvertToWMA(TAInfo info) {
  const std::string dest = DestinationName(info, ".wma");
  view_.SetCurrentFileText(dest);
  // Asked before the output is created, so a missing module destroys no file of that name.
  if (!BASS_WMA_Load()) throw std::runtime_error(WmaNotAvailableText());
  AbortRequested = false;
  TBassSession bass(&view_);
  const TSourceStream source = OpenSourceStream(info);
  RequireOpenSource(source);
  const bool mono = source.Channels == 1;
  const std::int32_t bitrate = ChooseWMABitrate(static_cast<std::int32_t>(source.SampleRate), mono);
  TResultFile result(dest);
  result.CloseHandle();
  TWmaSink sink(source.SampleRate, mono, static_cast<DWORD>(bitrate), result);
  sink.SetTag("Title", info.Title);
  sink.SetTag("Author", info.Artist);
  sink.SetTag("Description", info.Comment);
  sink.SetTag("WM/AlbumTitle", info.Album);
  sink.SetTag("WM/Genre", info.Genre);
  sink.SetTag("WM/Year", info.Year);
  sink.EndTags();

  TChunkReader reader(source.Stream.get(), source.EightBit, true, 10240);
  const TPumpResult pumped = PumpChunks(reader, sink, PumpHooks(source.Length));
  RequireAudio(pumped);
  RequireWholeCDTrack(pumped);
  // An aborted file is finished with the audio so far, without the 100 % mark.
  if (!pumped.Aborted) ShowProgress(100);
  CommitResult(result, pumped.Aborted);
}

std::int32_t TBatchDriver::ChooseWMABitrate(std::int32_t rate, bool mono) const {
  const DWORD* offered =
      BASS_WMA_EncodeGetRates(static_cast<DWORD>(rate), mono ? BASS_SAMPLE_MONO : 0);
  return NearestWMABitrate(offered, std::int64_t(Settings.WMABitrate) * 1000);
}
