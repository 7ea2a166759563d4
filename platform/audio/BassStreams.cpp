// The audio layer's decoding streams: a table of open decoders behind small handles.
// The program runs the layer on its one GUI thread.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/HandleTable.h"
#include "platform/audio/Bass.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/StreamTable.h"

namespace {

THandleTable<DWORD, TDecoder>& Streams() {
  static THandleTable<DWORD, TDecoder> streams;
  return streams;
}

TDecoder* Find(DWORD handle) { return Streams().Find(handle); }

int& LastError() {
  static int code = BASS_OK;
  return code;
}

HSTREAM Register(std::unique_ptr<TDecoder> decoder) {
  SetBassError(decoder ? BASS_OK : BASS_ERROR_FILEOPEN);
  return Streams().Add(std::move(decoder));
}

// Memory streams, offsets and part lengths are not offered: only whole files.
const char* WholeFile(BOOL mem, const void* file, QWORD offset, QWORD length) {
  if (mem || !file || offset != 0 || length != 0) return nullptr;
  return static_cast<const char*>(file);
}

// The first four bytes of the file; empty when it cannot be read.
std::string Magic(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  char head[4] = {};
  const bool read = std::fread(head, 1, 4, f) == 4;
  std::fclose(f);
  return read ? std::string(head, 4) : std::string();
}

// RIFF/WAVE (also big-endian RIFX), RF64, and Sony Wave64, whose first GUID starts "riff".
bool IsWaveFamily(const std::string& magic) {
  return magic == "RIFF" || magic == "RIFX" || magic == "RF64" || magic == "riff";
}

}  // namespace

HSTREAM AddDecodingStream(std::unique_ptr<TDecoder> decoder) {
  return Streams().Add(std::move(decoder));
}

void SetBassError(int code) { LastError() = code; }

int BASS_ErrorGetCode() { return LastError(); }

BOOL BASS_Init(int, DWORD, DWORD, void*) { return true; }

BOOL BASS_Free() { return true; }

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD) {
  const char* path = WholeFile(mem, file, offset, length);
  if (!path) return Register(nullptr);
  // The content decides, not the name: the WAV family, then Ogg, then MPEG audio.
  const std::string magic = Magic(path);
  if (IsWaveFamily(magic)) return Register(OpenWavDecoder(path));
  if (magic == "OggS") return Register(OpenVorbisDecoder(path));
  return Register(OpenMpegDecoder(path));
}

HSTREAM BASS_WMA_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD) {
  const char* path = WholeFile(mem, file, offset, length);
  if (!path) return Register(nullptr);
  if (!BASS_WMA_Load()) {
    SetBassError(BASS_ERROR_WMA);
    return 0;
  }
  return Register(OpenWmaDecoder(path));
}

QWORD BASS_StreamGetLength(DWORD handle) {
  const TDecoder* decoder = Find(handle);
  return decoder ? decoder->LengthBytes() : static_cast<QWORD>(-1);
}

DWORD BASS_ChannelGetFlags(DWORD handle) {
  const TDecoder* decoder = Find(handle);
  if (!decoder) return 0;
  return (decoder->Channels() == 1 ? BASS_SAMPLE_MONO : 0) |
         (decoder->EightBit() ? BASS_SAMPLE_8BITS : 0);
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan) {
  const TDecoder* decoder = Find(handle);
  if (!decoder) return false;
  if (freq) *freq = decoder->SampleRate();
  if (volume) *volume = 100;
  if (pan) *pan = 0;
  return true;
}

std::int32_t BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  TDecoder* decoder = Find(handle);
  if (!decoder || !buffer) {
    SetBassError(BASS_ERROR_HANDLE);
    return -1;
  }
  const std::int64_t n = decoder->Read(static_cast<unsigned char*>(buffer), length);
  SetBassError(n > 0 ? BASS_OK : n == 0 ? BASS_ERROR_ENDED : BASS_ERROR_READ);
  return n > 0 ? static_cast<std::int32_t>(n) : -1;
}

BOOL BASS_StreamFree(HSTREAM handle) { return Streams().Remove(handle) != nullptr; }
