// ID3v1: reading a tag, and writing one back over whatever the file holds.
#include "fuzz/FuzzInput.h"
#include "readers/ID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TID3v1 tag;
  if (tag.ReadTag(file.Path())) {
    tag.SetTitle(tag.Title() + tag.Artist());
    tag.SaveTag(file.Path());
    tag.RemoveTag(file.Path());
  }
  return 0;
}
