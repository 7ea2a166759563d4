// The class-root store's file: parsed, written again, and what was written read back.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/registry/ClassRootText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    written = FormatClassRootText(ParseClassRootText(text, "fuzz-input"));
  } catch (const std::runtime_error&) {
    return 0;  // a damaged store is refused with a reason
  }
  // What the store writes it must be able to read, unchanged.
  try {
    if (FormatClassRootText(ParseClassRootText(written, "written")) != written) std::abort();
  } catch (const std::runtime_error&) {
    std::abort();
  }
  return 0;
}
