/*
 * Drives the conversion engine over a batch of sources: it names each result, opens the source as
 * a decode stream, reports progress to the view, and records the sources that could not be
 * converted or, with replace, could not be deleted. ConvertList and ConvertHandOffList feed items
 * one at a time. ConvertOne refuses a result that would overwrite a batch source, dispatches by
 * target format, and turns any EUnconverted into an unconverted entry. FinishBatch shows the
 * collected lists, removes the hand-off file and closes the view.
 */
#include "convert/BatchDriver.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/HandOffList.h"
#include "core/HandOffLock.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "readers/InspectSource.h"

// Program-wide state shared by every driver in the process; the pump hooks read AbortRequested to
// stop mid-file, and the list loops test it before each item.
bool AbortRequested = false;
TLameCoder* RunningCoder = nullptr;

namespace {

std::string Format2(const char* pattern, long long a, long long b) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

std::string NotedText(const char* heading, const std::vector<TBatchDriver::TNotedSource>& sources) {
  std::string text = heading;
  for (const auto& [source, reason] : sources) text += "\n" + source + ": " + reason;
  return text;
}

}  // namespace

// A path that is a whole decimal number after TrimControl is a track number: "7" gives 7, while
// "7a" gives -1.
std::int32_t CDTrackNumber(const std::string& path) {
  const std::string text = TrimControl(path);
  std::int32_t track = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), track);
  return error == std::errc() && end == text.data() + text.size() ? track : -1;
}

TBatchDriver::TBatchDriver(TConvertView& view, std::string program_folder)
    : view_(view), program_folder_(std::move(program_folder)) {}

void TBatchDriver::LoadSettings() {
  const std::string path = program_folder_ + SettingsFileName;
  // Settings that cannot be read are replaced by the defaults, which are written back so the next
  // run finds a readable file.
  if (ReadQualitySettings(path, Settings)) return;
  Settings = TQualitySettings{};
  WriteQualitySettings(path, Settings);
}

std::string TBatchDriver::DestinationName(const TAInfo& info, std::string_view ext) const {
  // Without a folder the result sits beside its source; with a folder, CD mode names it after its
  // title made safe for a file name, since its path is only a track number.
  if (DestFolder.empty()) return ReplaceExtension(info.Path, ext);
  if (CDMode) return DestFolder + SafeFileName(info.Title) + std::string(ext);
  return DestFolder + ReplaceExtension(FileNamePart(info.Path), ext);
}

TSourceStream TBatchDriver::OpenSourceStream(const TAInfo& info) const {
  const DWORD flags = BASS_STREAM_DECODE | BASS_MP3_SETPOS;
  HSTREAM handle = 0;
  if (CDMode) {
    const std::int32_t track = CDTrackNumber(info.Path);
    if (track >= 0)
      handle = BASS_CD_StreamCreate(CDDrive, track, BASS_STREAM_DECODE | BASS_CD_FREEOLD);
  } else if (AudioFormatOf(info.Path) == TAudioFormat::WMA) {
    handle = BASS_WMA_StreamCreateFile(false, info.Path.c_str(), 0, 0, flags);
  } else {
    handle = BASS_StreamCreateFile(false, info.Path.c_str(), 0, 0, flags);
  }
  TSourceStream source{TBassStream(handle)};
  // The error code is read right after the create call, before later BASS calls could change the
  // last error.
  source.OpenError = handle ? BASS_OK : BASS_ErrorGetCode();
  source.Length = BASS_StreamGetLength(handle);
  const DWORD stream_flags = BASS_ChannelGetFlags(handle);
  source.Channels = (stream_flags & BASS_SAMPLE_MONO) ? 1 : 2;
  source.EightBit = (stream_flags & BASS_SAMPLE_8BITS) != 0;
  BASS_ChannelGetAttributes(handle, &source.SampleRate, nullptr, nullptr);
  // CD audio is set to 44100 Hz, stereo and not 8-bit, whatever the stream queries returned.
  if (CDMode) {
    source.SampleRate = 44100;
    source.Channels = 2;
    source.EightBit = false;
  }
  return source;
}

std::int32_t TBatchDriver::PercentOf(QWORD done, QWORD length) {
  // A zero or unknown (all bits set) length reports 0%; otherwise the fraction is truncated, so
  // 999 of 1000 shows 99.
  if (length == 0 || length == static_cast<QWORD>(-1)) return 0;
  return static_cast<std::int32_t>(std::trunc(double(done) / double(length) * 100.0));
}

void TBatchDriver::ShowProgress(std::int32_t percent) {
  const TShownProgress shown{percent, FileIndex, FileCount};
  if (shown_ == shown) return;
  shown_ = shown;
  auto clamp = [](long long v) { return static_cast<int>(v < 0 ? 0 : v > 100 ? 100 : v); };
  const int current = clamp(percent);
  view_.SetCurrentProgress(current, Format2("Current File Progress [%.2lld%%]", percent, 0));
  const int files = FileCount > 0 ? FileCount : 1;
  // Finished files count 100 each: the third file (index 2) of 4 at 50% gives trunc((50 + 200) /
  // 4) = 62.
  const int overall = clamp(static_cast<long long>(
      std::trunc((double(percent) + double(FileIndex) * 100.0) / double(files))));
  view_.SetOverallProgress(overall, Format2("Overall Progress [%.2lld%%]", overall, 0));
  view_.SetApplicationTitle(Format2("%.2lld%% - %.2lld%%.", current, overall));
}

void RequireOpenSource(const TSourceStream& source) {
  // A WMA open error gets the module's load error as its reason; any other failure to open gets a
  // generic one.
  if (source.OpenError == BASS_ERROR_WMA) throw EUnconverted(WmaNotAvailableText());
  if (!source.IsOpen()) throw EUnconverted("It cannot be opened as audio.");
}

std::string WmaNotAvailableText() {
  return std::string("WMA is not available: ") + BASS_WMA_LoadError() + ".";
}

void RequireAudio(const TPumpResult& pumped) {
  // No source bytes counts as no audio only when the pump was not aborted.
  if (pumped.SourceBytes == 0 && !pumped.Aborted) throw EUnconverted("It holds no audio.");
}

void TBatchDriver::RequireWholeCDTrack(const TPumpResult& pumped) const {
  if (CDMode && pumped.ReadFailed) throw EUnconverted(CDSectorUnreadable);
}

void TBatchDriver::RequireAudioTrack(const TAInfo& info) const {
  const std::int32_t track = CDTrackNumber(info.Path);
  if (track >= 0 && BASS_CD_GetTrackLength(CDDrive, track) != static_cast<DWORD>(-1)) return;
  // A path that is no track number is reported as a missing track without asking the drive.
  switch (track < 0 ? BASS_ERROR_CDTRACK : BASS_ErrorGetCode()) {
    case BASS_ERROR_NOTAUDIO:
      throw EUnconverted("It is a data track, which holds no audio.");
    case BASS_ERROR_CDTRACK:
      throw EUnconverted("The CD has no such track.");
    case BASS_ERROR_READ:
      throw EUnconverted(CDSectorUnreadable);
    default:
      throw EUnconverted("The CD cannot be read.");
  }
}

TPumpHooks TBatchDriver::PumpHooks(QWORD length) {
  // Progress, message processing and the abort test reach the pump as callbacks bound to this
  // driver.
  return {[this, length](std::uint64_t done) { ShowProgress(PercentOf(done, length)); },
          [this] { view_.ProcessMessages(); }, [] { return AbortRequested; }};
}

void TBatchDriver::CommitResult(TResultFile& result, bool aborted) {
  if (aborted && !KeepAbortedResults) return;  // the result file removes itself
  result.Commit();
  // The result is marked complete when it was not aborted; ConvertOne returns this flag.
  result_complete_ = !aborted;
}

bool TBatchDriver::ConvertOne(TAudioFormat target, const TAInfo& info,
                              const TBatchSources& sources) {
  // Reset first, so a refusal, a failure or an Unknown target returns false.
  result_complete_ = false;
  try {
    // A result written over a source of this batch would destroy it before it is read,
    // or after it was converted; the item is refused.
    if (!CDMode && target != TAudioFormat::Unknown) {
      const std::string dest = DestinationName(info, ExtensionOf(target));
      if (sources.Holds(dest)) {
        // A one-entry list tells whether the clash is with the item's own source, which gets the
        // shorter message.
        const TBatchSources itself({info.Path});
        throw EUnconverted(itself.Holds(dest) ? "Its result would overwrite it."
                                              : "Its result would overwrite " + dest +
                                                    ", a source of this batch.");
      }
    }
    if (CDMode) RequireAudioTrack(info);
    switch (target) {
      case TAudioFormat::WAV:
        ConvertToWAV(info);
        break;
      case TAudioFormat::MP3:
        ConvertToMP3(info);
        break;
      case TAudioFormat::WMA:
        ConvertToWMA(info);
        break;
      case TAudioFormat::OGG:
        ConvertToOGG(info);
        break;
      case TAudioFormat::Unknown:
        break;
    }
  } catch (const EUnconverted& error) {
    // A CD item's path is only its track number: the user knows it by its title.
    unconverted_.push_back({CDMode ? info.Title : info.Path, error.what()});
    return false;
  }
  return result_complete_;
}

// Any unlink failure other than an already missing file is noted with the strerror text, for
// FinishBatch to list.
void TBatchDriver::ReplaceSource(const std::string& source) {
  // A source that is already gone needs no deleting.
  if (::unlink(source.c_str()) != 0 && errno != ENOENT)
    not_deleted_.push_back({source, std::string(std::strerror(errno)) + "."});
}

void TBatchDriver::ConvertList(TAudioFormat target, std::string_view folder, bool replace,
                               const std::vector<TListRow>& rows) {
  if (!folder.empty()) {
    DestFolder = std::string(folder);
    if (DestFolder.back() != '/') DestFolder += '/';
  }
  FileCount = static_cast<std::int32_t>(rows.size());
  std::vector<std::string> source_paths;
  // CD rows are left out of the source list because their paths are track numbers, not files.
  if (!CDMode)
    for (const TListRow& row : rows) source_paths.push_back(row.Path());
  const TBatchSources sources(source_paths);
  for (std::int32_t i = 0; i < FileCount; ++i) {
    if (AbortRequested) break;
    FileIndex = i;
    view_.SetFileCounterText(Format2("File %lld of %lld.", i + 1, FileCount));
    const TListRow& row = rows[i];
    TAInfo info;
    info.Path = row.Path();
    // Tags come from the list row, each passed through LimitText, not from the file itself.
    info.Title = LimitText(row.Caption);
    info.Album = LimitText(row.Album());
    info.Artist = LimitText(row.Artist());
    info.Comment = LimitText(row.Comment());
    info.Genre = LimitText(row.Genre());
    info.Year = LimitText(row.Year());
    ConvertItem(target, info, replace, sources);
  }
  FinishBatch(true);
}

bool TBatchDriver::ConvertItem(TAudioFormat target, const TAInfo& info, bool replace,
                               const TBatchSources& sources) {
  const bool complete = ConvertOne(target, info, sources);
  // A source is replaced only by a complete result: never after an abort, a failure, a
  // refusal or a source without audio.
  if (complete && replace && !CDMode) ReplaceSource(info.Path);
  return complete;
}

void TBatchDriver::ConvertHandOffList() {
  if (!ReadHandOffList(program_folder_ + HandOffFileName, HandOffList)) {
    view_.ShowMessage("File list is lost. Can not continue.");
    view_.HideAndTerminate();
    return;
  }
  const std::string target_text = DestFormatValue(HandOffList);
  // The target is read from the list first, then its first entry is dropped before FileCount is
  // taken.
  if (!HandOffList.empty()) HandOffList.erase(HandOffList.begin());
  FileCount = static_cast<std::int32_t>(HandOffList.size());
  // An empty list, a missing target or "NA" ends the run with a message instead of converting.
  if (FileCount < 1 || target_text.empty() || target_text == "NA") {
    view_.ShowMessage("File list is empty or invalid.");
    view_.HideAndTerminate();
    return;
  }
  const TAudioFormat target = FormatNamed(target_text);
  const TBatchSources sources(HandOffList);
  for (std::int32_t i = 0; i < FileCount; ++i) {
    if (AbortRequested) break;
    FileIndex = i;
    view_.SetFileCounterText(Format2("File %lld of %lld.", i + 1, FileCount));
    TAInfo info;
    InspectSource(HandOffList[i], info);
    // Hand-off items take their tags from InspectSource and call ConvertOne directly, so their
    // sources are never replaced.
    ConvertOne(target, info, sources);
  }
  FinishBatch(false);
}

void TBatchDriver::FinishBatch(bool set_title) {
  if (set_title) view_.SetApplicationTitle(JobsDoneText);
  if (!unconverted_.empty())
    view_.ShowMessage(NotedText("These files could not be converted:", unconverted_));
  if (!not_deleted_.empty())
    view_.ShowMessage(
        NotedText("These files were converted but could not be deleted:", not_deleted_));
  view_.ShowMessage(JobsDoneText);
  // The hand-off file is removed after every batch, list-driven ones included, before the view
  // terminates.
  RemoveHandOffList(program_folder_ + HandOffFileName);
  view_.HideAndTerminate();
}
