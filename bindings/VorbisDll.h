#pragma once
// The run-time binding of the Ogg Vorbis encoder module "Vorbis.so": loaded on first use,
// kept loaded until the program ends, its entry points resolved by name.
#include <string>

#include "platform/vorbis/VorbisRecords.h"

// The module's eight entry points; a name the module lacks leaves its slot empty.
struct TVorbisEntryPoints {
  TVbEncOpen* EncOpen = nullptr;
  TVbEncWrite* EncWrite = nullptr;
  TVbEncClose* EncClose = nullptr;
  // The decoder and version entries are resolved but never called by the program.
  void* DecOpen = nullptr;
  void* DecRead = nullptr;
  void* DecSeek = nullptr;
  void* DecClose = nullptr;
  void* Version = nullptr;

  bool CanEncode() const { return EncOpen && EncWrite && EncClose; }
};

// One encoder module at a path, else found by its file name through the system's library
// search. Once loaded it stays loaded until the object is
// destroyed; while it cannot be loaded, every Load() tries again.
class TVorbisDll {
 public:
  explicit TVorbisDll(std::string path);
  ~TVorbisDll();
  TVorbisDll(const TVorbisDll&) = delete;
  TVorbisDll& operator=(const TVorbisDll&) = delete;

  // True when the module is loaded, at once when it was loaded before.
  bool Load();
  bool IsLoaded() const { return handle_ != nullptr; }
  // How many times the module was looked for on disk.
  int LoadAttempts() const { return load_attempts_; }
  const TVorbisEntryPoints& Entries() const { return entries_; }
  // Another module file; has no effect once the module is loaded.
  void SetPath(std::string path);

 private:
  std::string path_;
  void* handle_ = nullptr;
  int load_attempts_ = 0;
  TVorbisEntryPoints entries_;
};

// The program's module, "Vorbis.so" of the program folder first, unloaded at program exit.
TVorbisDll& VorbisDll();
// Loads the program's module on first use; false while it cannot be loaded.
bool LoadVorbisDll();
