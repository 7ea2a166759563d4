// MPEG audio: tags, the first frames, Xing and VBRI headers, the play time.
#include "fuzz/FuzzInput.h"
#include "readers/MPEGaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TMPEGaudio mpeg;
  if (mpeg.ReadInfo(file.Path()) && mpeg.IsValid()) (void)mpeg.Duration();
  return 0;
}
