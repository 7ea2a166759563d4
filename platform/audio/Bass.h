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
// A decoding stream of an audio CD track counted from 0, read with jitter correction and a
// bounded number of retries for damaged sectors; 0 when there is no such drive, disc or
// audio track. BASS_CD_FREEOLD frees the drive's previous stream first. A sector that cannot
// be read ends the stream with BASS_ERROR_READ, never with made-up silence.
HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags);

// CD drives by number: the system's drives in the order libcdio lists them, lettered from D,
// then the devices and images added with BASS_CD_AddDrive.
// The drive's letter as a number (0 for A, 3 for D); -1 when there is no drive of that number.
int BASS_CD_GetDriveLetter(DWORD drive);
// The number of tracks on the disc; -1 when there is no such drive or no readable disc.
int BASS_CD_GetTracks(DWORD drive);
// Bytes of 44.1 kHz 16-bit stereo in a track counted from 0 (176400 a second); (DWORD)-1 for a
// data track or on failure.
DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track);
// Our own addition: a CD device or image (.cue beside its .bin of the same name, .toc, .nrg)
// becomes a drive after the system's. Its drive number (the same again for a path already
// known), -1 when libcdio cannot open it.
int BASS_CD_AddDrive(const char* path);

// Why the last stream creation, CD call or BASS_ChannelGetData failed (our own codes);
// BASS_OK after one that succeeded.
inline constexpr int BASS_OK = 0;
inline constexpr int BASS_ERROR_HANDLE = 1;    // no such stream
inline constexpr int BASS_ERROR_FILEOPEN = 2;  // a file that cannot be opened or decoded
inline constexpr int BASS_ERROR_DEVICE = 3;    // no such CD drive, or no readable disc in it
inline constexpr int BASS_ERROR_CDTRACK = 4;   // no such track on the disc
inline constexpr int BASS_ERROR_NOTAUDIO = 5;  // a data track
inline constexpr int BASS_ERROR_READ = 6;      // data that cannot be read: a damaged CD sector, a
                                               // track that lies past the end of its disc
inline constexpr int BASS_ERROR_ENDED = 7;     // the stream has delivered all its data
inline constexpr int BASS_ERROR_WMA = 8;       // the WMA module cannot be loaded
int BASS_ErrorGetCode();

// Bytes of decoded audio; (QWORD)-1 for no stream.
QWORD BASS_StreamGetLength(DWORD handle);
// BASS_SAMPLE_MONO and BASS_SAMPLE_8BITS of the stream; 0 for no stream.
DWORD BASS_ChannelGetFlags(DWORD handle);
// The sample rate in *freq (volume 100 and pan 0); any out address may be null.
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
// The next decoded bytes, at most length and whole sample frames; -1 at the end of the
// stream (BASS_ERROR_ENDED), on error, or for no stream.
std::int32_t BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BOOL BASS_StreamFree(HSTREAM handle);

// Our own addition: WMA decoding and encoding live in the module "Wma.so", loaded on the first
// WMA stream or encoder from the program folder (else found by the system's library search)
// and kept until the program ends; batches without WMA never load it. TRUE once it is loaded;
// while it cannot be, every call tries again, WMA streams fail with BASS_ERROR_WMA and
// encoders with errno ENOENT.
BOOL BASS_WMA_Load();
// Why the module could not be loaded (the system loader's words); empty once it is loaded.
const char* BASS_WMA_LoadError();

// WMA encoding: a 0-terminated list of bitrates in bit/s for the rate and channels
// (flags BASS_SAMPLE_MONO for one), or null; the list stays valid until the next call.
const DWORD* BASS_WMA_EncodeGetRates(DWORD freq, DWORD flags);
// Rates below 8000 Hz are encoded at 8000 Hz. Opening, writing and closing report a
// failure (0 or FALSE) with the system's reason in errno: a file that cannot be created or
// written, EINVAL for what the encoder refuses, EIO for an encoder fault.
HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD flags, DWORD bitrate, const char* file);
// One attribute; name and text null end the tags. Texts are UTF-8.
BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* name, const char* text);
BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void* buffer, DWORD length);
// Finishes the file with the audio written so far and frees the encoder; TRUE only when the
// whole file was written.
BOOL BASS_WMA_EncodeClose(HWMENCODE handle);
