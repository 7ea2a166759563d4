#include "convert/Pcm16Reader.h"

TPcm16Reader::TPcm16Reader(HSTREAM stream, bool eight_bit, std::size_t chunk_bytes)
    : stream_(stream),
      eight_bit_(eight_bit),
      // 8-bit samples double in size, so half as many fill a chunk.
      source_(eight_bit ? chunk_bytes / 2 : chunk_bytes),
      widened_(eight_bit ? chunk_bytes : 0) {}

std::span<const std::uint8_t> TPcm16Reader::Next() {
  const std::int32_t n =
      BASS_ChannelGetData(stream_, source_.data(), static_cast<DWORD>(source_.size()));
  // The layer ends a stream with -1; a count of 0 would never end, so it ends too.
  source_bytes_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (!eight_bit_) return {source_.data(), source_bytes_};
  for (std::size_t i = 0; i < source_bytes_; ++i) {
    // Unsigned 8-bit around 128 to signed 16-bit little-endian around 0.
    const std::uint16_t sample = static_cast<std::uint16_t>((source_[i] - 128) * 256);
    widened_[2 * i] = static_cast<std::uint8_t>(sample);
    widened_[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
  }
  return {widened_.data(), 2 * source_bytes_};
}
