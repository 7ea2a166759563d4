#pragma once
// The audio layer as the program sees it: decoding streams of files and CD tracks, and
// WMA encoding. Handles are small numbers; 0 is no handle.
#include <cstdint>

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using BOOL = int;
using HSTREAM = DWORD;
using HWMENCODE = DWORD;

inline constexpr DWORD BASS_SAMPLE_8BITS = 0x1;
inline constexpr DWORD BASS_SAMPLE_MONO = 0x2;
inline constexpr DWORD BASS_CD_FREEOLD = 0x10000;
inline constexpr DWORD BASS_MP3_SETPOS = 0x20000;
inline constexpr DWORD BASS_STREAM_DECODE = 0x200000;
inline constexpr DWORD BASS_WMA_ENCODE_TAGS = 0x10000;

// Device -2 decodes only. The result may be ignored.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* window);
BOOL BASS_Free();

// A decoding stream of an MP3, Ogg Vorbis or WAV file (by content). 0 when it cannot be
// opened. Sources deliver 16-bit samples (8-bit only for 8-bit PCM WAV), at most two
// channels.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
// A decoding stream of a WMA (ASF) file; 0 when it cannot be opened.
HSTREAM BASS_WMA_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length,
                                  DWORD flags);
// A decoding stream of a CD track counted from 0; 0 when there is no such track.
HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags);

// Bytes of decoded audio; (QWORD)-1 for no stream.
QWORD BASS_StreamGetLength(DWORD handle);
// BASS_SAMPLE_MONO and BASS_SAMPLE_8BITS of the stream; 0 for no stream.
DWORD BASS_ChannelGetFlags(DWORD handle);
// The sample rate in *freq (volume 100 and pan 0); any out address may be null.
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
// The next decoded bytes, at most length and whole sample frames; -1 at the end of the
// stream, on error, or for no stream.
std::int32_t BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BOOL BASS_StreamFree(HSTREAM handle);

// WMA encoding: a 0-terminated list of bitrates in bit/s for the rate and channels
// (flags BASS_SAMPLE_MONO for one), or null; the list stays valid until the next call.
const DWORD* BASS_WMA_EncodeGetRates(DWORD freq, DWORD flags);
HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD flags, DWORD bitrate, const char* file);
// One attribute; name and text null end the tags. Texts are UTF-8.
BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* name, const char* text);
BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void* buffer, DWORD length);
void BASS_WMA_EncodeClose(HWMENCODE handle);
