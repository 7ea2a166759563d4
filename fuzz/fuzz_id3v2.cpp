// ID3v2: the tag header and its frames.
#include "fuzz/FuzzInput.h"
#include "readers/ID3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TID3v2 tag;
  tag.ReadTag(file.Path());
  return 0;
}
