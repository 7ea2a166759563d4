// The settings file "sv.cfg".
#include "core/QualitySettings.h"
#include "fuzz/FuzzInput.h"

// Run on every input, this writes the bytes to a file and reads them back as settings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzFile file(data, size);
  TQualitySettings settings;
  // Encoding runs only after a successful read, so every settings object the reader accepts is
  // also encoded.
  if (ReadQualitySettings(file.Path(), settings)) (void)EncodeQualitySettings(settings);
  return 0;
}
