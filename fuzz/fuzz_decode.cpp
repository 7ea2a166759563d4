// The audio layer: a source opened as a decoding stream and decoded to its end. The
// WMA target is built with SONIVERT_FUZZ_WMA=1; the other takes MP3, Ogg and WAV by content.
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/audio/Bass.h"

#ifndef SONIVERT_FUZZ_WMA
#define SONIVERT_FUZZ_WMA 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  const std::string path = file.Path();
  const HSTREAM stream = SONIVERT_FUZZ_WMA
                             ? BASS_WMA_StreamCreateFile(0, path.c_str(), 0, 0, BASS_STREAM_DECODE)
                             : BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_STREAM_DECODE);
  if (!stream) return 0;
  (void)BASS_StreamGetLength(stream);
  std::vector<char> buffer(8192);
  // A stream may not deliver more than it announced; the cap only guards the fuzzer.
  for (int chunks = 0; chunks < 100000; ++chunks)
    if (BASS_ChannelGetData(stream, buffer.data(), static_cast<DWORD>(buffer.size())) < 0) break;
  BASS_StreamFree(stream);
  return 0;
}
