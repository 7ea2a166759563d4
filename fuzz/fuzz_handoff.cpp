// The hand-off list: its lines and the target named on them.
#include "core/HandOffList.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  std::vector<std::string> lines;
  if (ReadHandOffList(file.Path(), lines)) (void)DestFormatValue(lines);
  return 0;
}
