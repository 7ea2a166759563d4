// The WAV header reader.
#include "fuzz/FuzzInput.h"
#include "readers/WAVfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TWAVfile wav;
  // Duration is reached only for a header the reader accepted and IsValid approved.
  if (wav.ReadInfo(file.Path()) && wav.IsValid()) (void)wav.Duration();
  return 0;
}
