#pragma once
// The conversion engine: one batch of sources converted one after the other into one
// target format, with progress reported to a TConvertView.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/BassHandles.h"
#include "bindings/ChunkPump.h"
#include "convert/BatchSources.h"
#include "convert/ConvertView.h"
#include "convert/ResultFile.h"
#include "core/AInfo.h"
#include "core/AudioFormat.h"
#include "core/ListRow.h"
#include "core/QualitySettings.h"

class TLameCoder;

// The message that closes every batch, after which the program ends.
inline constexpr const char* JobsDoneText = "Job's Done!";

// Program-wide abort request: set by Abort, tested by the writers after every chunk and
// by the batch before every source.
extern bool AbortRequested;
// The MP3 coder of the conversion in progress, or null.
extern TLameCoder* RunningCoder;
// The 0-based CD track number that an item's path holds; -1, which names no track, for
// any other text.
std::int32_t CDTrackNumber(const std::string& path);

// What the Abort button does: stops the running MP3 coder and sets AbortRequested.
void RequestAbort();

// An open decoding stream of one source and the format it delivers.
struct TSourceStream {
  TBassStream Stream;
  QWORD Length = 0;
  int Channels = 2;
  DWORD SampleRate = 0;
  bool EightBit = false;
  int OpenError = BASS_OK;  // why the stream did not open
  bool IsOpen() const { return Stream.get() != 0; }
};

class TBatchDriver {
 public:
  explicit TBatchDriver(TConvertView& view, std::string program_folder);

  std::string DestFolder;  // empty: results beside their sources; else ends in "/"
  bool CDMode = false;
  std::int32_t CDDrive = -1;
  TQualitySettings Settings;
  std::int32_t FileCount = 0;
  std::int32_t FileIndex = 0;
  std::vector<std::string> HandOffList;
  // The window keeps a result cut short by Abort (a valid file of the audio written so far);
  // the command line removes it, so that an interrupted run leaves no partial file.
  bool KeepAbortedResults = true;

  // Fills Settings from "sv.cfg"; writes the defaults when it is missing or short.
  void LoadSettings();
  void ConvertList(TAudioFormat target, std::string_view folder, bool replace,
                   const std::vector<TListRow>& rows);
  void ConvertHandOffList();
  // One item of a batch, as a list row is converted: with replace, its source is deleted
  // once its result is complete. True when the result is complete.
  bool ConvertItem(TAudioFormat target, const TAInfo& info, bool replace,
                   const TBatchSources& sources);

  std::string DestinationName(const TAInfo& info, std::string_view ext) const;
  TSourceStream OpenSourceStream(const TAInfo& info) const;
  void ShowProgress(std::int32_t percent);
  // A CD track that could not be read to its end is no result (files end where they can be
  // decoded, as before).
  void RequireWholeCDTrack(const TPumpResult& pumped) const;

  // The target writers; each takes its own copy of the item.
  void ConvertToWAV(TAInfo info);
  void ConvertToMP3(TAInfo info);
  void ConvertToWMA(TAInfo info);
  void ConvertToOGG(TAInfo info);
  std::int32_t ChooseWMABitrate(std::int32_t rate, bool mono) const;
  void LameProgress(TLameCoder& sender, std::uint16_t percent_complete);

  // A source and why it gave no result (or why it was kept): named before "Job's Done!".
  struct TNotedSource {
    std::string Source;
    std::string Reason;
    bool operator==(const TNotedSource&) const = default;
  };
  const std::vector<TNotedSource>& Unconverted() const { return unconverted_; }
  const std::vector<TNotedSource>& NotDeleted() const { return not_deleted_; }
  // Percentage of done bytes of length, truncated toward zero.
  static std::int32_t PercentOf(QWORD done, QWORD length);

 private:
  // Converts one item; true when its result is complete (not aborted, nothing failed).
  bool ConvertOne(TAudioFormat target, const TAInfo& info, const TBatchSources& sources);
  // Refuses a CD item whose track holds no audio to read: a data track, no such track.
  void RequireAudioTrack(const TAInfo& info) const;
  void ReplaceSource(const std::string& source);
  void FinishBatch(bool set_title);
  // What the chunk pump of a writer reports to and asks of this batch.
  TPumpHooks PumpHooks(QWORD length);
  // Gives a result its final name; it counts as complete unless it was cut short by Abort.
  void CommitResult(TResultFile& result, bool aborted);

  TConvertView& view_;
  std::string program_folder_;
  std::vector<TNotedSource> unconverted_;
  std::vector<TNotedSource> not_deleted_;
  bool result_complete_ = false;
  // What the view shows now: a chunk that moves no figure tells it nothing new.
  struct TShownProgress {
    std::int32_t Percent, FileIndex, FileCount;
    bool operator==(const TShownProgress&) const = default;
  };
  std::optional<TShownProgress> shown_;
};

// A source stream that did not open, or a source that decoded to no audio, gives no result.
void RequireOpenSource(const TSourceStream& source);
// Why WMA cannot be decoded or encoded: the WMA module cannot be loaded.
std::string WmaNotAvailableText();
void RequireAudio(const TPumpResult& pumped);
