#pragma once
// The entry points of the WMA module "Wma.so", which holds everything that needs libav
// (WMA decoding and encoding), so that the program loads those libraries only when a batch
// meets WMA. The program resolves them by name; the encoder entries have the contracts of
// the BASS_WMA_Encode functions of platform/audio/Bass.h.
#include <cstdint>

#include "platform/audio/Bass.h"

extern "C" {

// What an open WMA source delivers: interleaved 16-bit PCM of one or two channels.
struct TWmaSourceFormat {
  std::int32_t Channels;
  std::uint32_t SampleRate;
  std::uint64_t LengthBytes;
};

// An open source, or null when the file cannot be decoded; its format in *format.
using TWmaDecOpen = void*(const char* path, TWmaSourceFormat* format);
// Up to length bytes of whole frames; 0 at the end, -1 on error.
using TWmaDecRead = std::int64_t(void* source, unsigned char* buffer, std::size_t length);
using TWmaDecClose = void(void* source);

using TWmaEncGetRates = const DWORD*(DWORD freq, DWORD flags);
using TWmaEncOpenFile = HWMENCODE(DWORD freq, DWORD flags, DWORD bitrate, const char* file);
using TWmaEncSetTag = BOOL(HWMENCODE handle, const char* name, const char* text);
using TWmaEncWrite = BOOL(HWMENCODE handle, const void* buffer, DWORD length);
using TWmaEncClose = BOOL(HWMENCODE handle);

}  // extern "C"

// The names the module exports them under.
inline constexpr const char* WmaDecOpenName = "wmaDecOpen";
inline constexpr const char* WmaDecReadName = "wmaDecRead";
inline constexpr const char* WmaDecCloseName = "wmaDecClose";
inline constexpr const char* WmaEncGetRatesName = "wmaEncGetRates";
inline constexpr const char* WmaEncOpenFileName = "wmaEncOpenFile";
inline constexpr const char* WmaEncSetTagName = "wmaEncSetTag";
inline constexpr const char* WmaEncWriteName = "wmaEncWrite";
inline constexpr const char* WmaEncCloseName = "wmaEncClose";
