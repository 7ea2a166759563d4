#pragma once
// The one loop every target runs: read a chunk of the source, hand it to the target's sink,
// report progress, let pending messages run, and stop after the chunk when asked to abort.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/audio/Bass.h"

// Reads a decoding stream chunk by chunk, as it delivers the audio or widened to 16-bit for
// the encoders, which take nothing else (8-bit WAV sources are the only narrower ones).
class TChunkReader {
 public:
  // chunk_bytes: the most bytes one Next() gives; widened chunks hold half as many samples.
  TChunkReader(HSTREAM stream, bool eight_bit, bool widen, std::size_t chunk_bytes);

  // The next chunk; empty at the end of the source or on a read error.
  std::span<const std::uint8_t> Next();
  // The bytes the stream delivered for the last chunk (what its length counts).
  std::size_t SourceBytes() const { return source_bytes_; }
  // True when the stream ended because its data could not be read (a damaged CD sector).
  bool ReadFailed() const { return read_failed_; }

 private:
  HSTREAM stream_;
  bool widen_;
  std::vector<std::uint8_t> source_;
  std::vector<std::uint8_t> widened_;
  std::size_t source_bytes_ = 0;
  bool read_failed_ = false;
};

// What a target does with the audio.
class TChunkSink {
 public:
  virtual ~TChunkSink() = default;
  virtual void Start() {}
  virtual void Write(std::span<const std::uint8_t> chunk) = 0;
  // Once after the last chunk, also after an abort; not after an error, which the owner's
  // clean-up handles.
  virtual void Finish(bool aborted) = 0;
};

struct TPumpHooks {
  std::function<void(std::uint64_t source_bytes_done)> Progress;
  std::function<void()> ProcessMessages;
  std::function<bool()> AbortRequested;
};

// Why a CD track gave no result when its stream ended in a read error.
inline constexpr const char* CDSectorUnreadable = "A sector of the CD could not be read.";

struct TPumpResult {
  std::uint64_t SourceBytes = 0;  // decoded bytes handed on
  bool Aborted = false;
  bool ReadFailed = false;  // the source ended in a read error: the audio is incomplete
};

TPumpResult PumpChunks(TChunkReader& reader, TChunkSink& sink, const TPumpHooks& hooks);
