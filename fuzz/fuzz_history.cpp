// The folder history "hist.dat": a record read, decoded and encoded again.
#include <stdexcept>

#include "core/History.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  THistoryRecord record;
  try {
    if (ReadHistoryFile(file.Path(), record)) (void)EncodeHistoryRecord(record);
  } catch (const std::runtime_error&) {
    // A file that is not one whole record is refused with a reason.
  }
  return 0;
}
