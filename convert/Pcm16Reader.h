#pragma once
// Reads a source stream chunk by chunk as interleaved 16-bit PCM, the only form the WMA and
// Ogg Vorbis encoders take: 8-bit samples (8-bit WAV sources) are widened on the way.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/Bass.h"

class TPcm16Reader {
 public:
  // chunk_bytes: the most 16-bit bytes one Next() gives (at least one stereo frame).
  TPcm16Reader(HSTREAM stream, bool eight_bit, std::size_t chunk_bytes);

  // The next chunk; empty at the end of the source or on a read error.
  std::span<const std::uint8_t> Next();
  // The bytes the stream delivered for the last chunk (what the length counts).
  std::size_t SourceBytes() const { return source_bytes_; }

 private:
  HSTREAM stream_;
  bool eight_bit_;
  std::vector<std::uint8_t> source_;
  std::vector<std::uint8_t> widened_;
  std::size_t source_bytes_ = 0;
};
