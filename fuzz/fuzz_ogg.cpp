// The Ogg Vorbis reader: pages, the identification header and the comments.
#include "fuzz/FuzzInput.h"
#include "readers/OggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TOggVorbis ogg;
  if (ogg.ReadInfo(file.Path()) && ogg.IsValid()) (void)ogg.Duration();
  return 0;
}
