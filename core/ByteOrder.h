#pragma once
// Little-endian numbers in byte buffers, the order of every binary record the program reads
// and writes. The caller makes sure the bytes lie inside its buffer.
#include <cstdint>
#include <string>

// The count-byte little-endian number at `at` (count 1 to 8).
inline std::uint64_t GetLe(const std::uint8_t* at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// Stores the low count bytes of value at `at`, lowest first.
inline void SetLe(std::uint8_t* at, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Appends the low count bytes of value, lowest first.
inline void AppendLe(std::string& out, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i));
}
