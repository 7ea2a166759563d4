// The WMA (ASF) header reader and its attributes.
#include "fuzz/FuzzInput.h"
#include "readers/WMAfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TWMAfile wma;
  if (wma.ReadInfo(file.Path()) && wma.IsValid()) (void)wma.Duration();
  return 0;
}
