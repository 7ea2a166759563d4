// Source inspection under each of the four names a source can have: the extension picks
// the reader, whatever the bytes are.
#include <filesystem>
#include <fstream>

#include "core/AInfo.h"
#include "fuzz/FuzzInput.h"
#include "readers/InspectSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-inspect-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  for (const char* name : {"in.wav", "in.mp3", "in.wma", "in.ogg"}) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TAInfo info;
    InspectSource(path, info);
  }
  return 0;
}
