#include "bindings/ChunkPump.h"

TChunkReader::TChunkReader(HSTREAM stream, bool eight_bit, bool widen, std::size_t chunk_bytes)
    : stream_(stream),
      widen_(eight_bit && widen),
      // 8-bit samples double in size, so half as many fill a chunk.
      source_(widen_ ? chunk_bytes / 2 : chunk_bytes),
      widened_(widen_ ? chunk_bytes : 0) {}

std::span<const std::uint8_t> TChunkReader::Next() {
  const std::int32_t n =
      BASS_ChannelGetData(stream_, source_.data(), static_cast<DWORD>(source_.size()));
  // The layer ends a stream with -1; a count of 0 would never end, so it ends too.
  source_bytes_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (n < 0) read_failed_ = BASS_ErrorGetCode() == BASS_ERROR_READ;
  if (!widen_) return {source_.data(), source_bytes_};
  for (std::size_t i = 0; i < source_bytes_; ++i) {
    // Unsigned 8-bit around 128 to signed 16-bit little-endian around 0.
    const auto sample = static_cast<std::uint16_t>((source_[i] - 128) * 256);
    widened_[2 * i] = static_cast<std::uint8_t>(sample);
    widened_[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
  }
  return {widened_.data(), 2 * source_bytes_};
}

TPumpResult PumpChunks(TChunkReader& reader, TChunkSink& sink, const TPumpHooks& hooks) {
  TPumpResult result;
  sink.Start();
  for (auto chunk = reader.Next(); !chunk.empty(); chunk = reader.Next()) {
    sink.Write(chunk);
    result.SourceBytes += reader.SourceBytes();
    if (hooks.Progress) hooks.Progress(result.SourceBytes);
    if (hooks.ProcessMessages) hooks.ProcessMessages();
    if (hooks.AbortRequested && hooks.AbortRequested()) {
      result.Aborted = true;
      break;
    }
  }
  result.ReadFailed = reader.ReadFailed();
  sink.Finish(result.Aborted);
  return result;
}
