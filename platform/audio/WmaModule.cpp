// The audio layer's side of the WMA module "Wma.so": loaded on the first WMA stream or
// encoder, from the program folder first, and kept until the program ends. Batches without
// WMA never load it, nor the libav libraries it needs.
#include <dlfcn.h>

#include <cerrno>
#include <memory>
#include <string>

#include "core/Paths.h"
#include "platform/audio/Bass.h"
#include "platform/audio/Decoder.h"
#include "platform/wma/WmaEntryPoints.h"

namespace {

struct TWmaModule {
  void* Handle = nullptr;
  std::string Problem;
  TWmaDecOpen* DecOpen = nullptr;
  TWmaDecRead* DecRead = nullptr;
  TWmaDecClose* DecClose = nullptr;
  TWmaEncGetRates* EncGetRates = nullptr;
  TWmaEncOpenFile* EncOpenFile = nullptr;
  TWmaEncSetTag* EncSetTag = nullptr;
  TWmaEncWrite* EncWrite = nullptr;
  TWmaEncClose* EncClose = nullptr;
};

// Never unloaded: streams and encoders may hold its objects until the program's very end.
TWmaModule& Module() {
  static TWmaModule module;
  return module;
}

template <typename T>
bool Resolve(void* handle, const char* name, T*& slot) {
  slot = reinterpret_cast<T*>(dlsym(handle, name));
  return slot != nullptr;
}

// Loads the module once; false, with the reason kept, while it cannot be loaded.
bool Load() {
  TWmaModule& module = Module();
  if (module.Handle) return true;
  const std::string path = ProgramFolder() + "Wma.so";
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    module.Problem = reason ? reason : path + " cannot be loaded";
    // An installed module is found by its file name through the system's library search.
    handle = dlopen("Wma.so", RTLD_NOW | RTLD_LOCAL);
  }
  if (!handle) return false;
  const bool complete = Resolve(handle, WmaDecOpenName, module.DecOpen) &&
                        Resolve(handle, WmaDecReadName, module.DecRead) &&
                        Resolve(handle, WmaDecCloseName, module.DecClose) &&
                        Resolve(handle, WmaEncGetRatesName, module.EncGetRates) &&
                        Resolve(handle, WmaEncOpenFileName, module.EncOpenFile) &&
                        Resolve(handle, WmaEncSetTagName, module.EncSetTag) &&
                        Resolve(handle, WmaEncWriteName, module.EncWrite) &&
                        Resolve(handle, WmaEncCloseName, module.EncClose);
  if (!complete) {
    module.Problem = path + " lacks its entry points";
    dlclose(handle);
    return false;
  }
  module.Handle = handle;
  module.Problem.clear();
  return true;
}

// A source decoded inside the module.
class TWmaModuleDecoder : public TDecoder {
 public:
  TWmaModuleDecoder(void* source, const TWmaSourceFormat& format) : source_(source) {
    channels_ = format.Channels;
    sample_rate_ = format.SampleRate;
    length_bytes_ = format.LengthBytes;
  }
  ~TWmaModuleDecoder() override { Module().DecClose(source_); }
  TWmaModuleDecoder(const TWmaModuleDecoder&) = delete;
  TWmaModuleDecoder& operator=(const TWmaModuleDecoder&) = delete;

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    return Module().DecRead(source_, buffer, length);
  }

 private:
  void* source_;
};

}  // namespace

BOOL BASS_WMA_Load() { return Load(); }

const char* BASS_WMA_LoadError() { return Module().Problem.c_str(); }

std::unique_ptr<TDecoder> OpenWmaDecoder(const std::string& path) {
  if (!Load()) return nullptr;
  TWmaSourceFormat format{};
  void* source = Module().DecOpen(path.c_str(), &format);
  if (!source) return nullptr;
  auto decoder = std::make_unique<TWmaModuleDecoder>(source, format);
  if (format.Channels < 1 || format.Channels > 2 || format.SampleRate == 0) return nullptr;
  return decoder;
}

const DWORD* BASS_WMA_EncodeGetRates(DWORD freq, DWORD flags) {
  return Load() ? Module().EncGetRates(freq, flags) : nullptr;
}

HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD flags, DWORD bitrate, const char* file) {
  if (!Load()) return errno = ENOENT, 0;
  return Module().EncOpenFile(freq, flags, bitrate, file);
}

BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* name, const char* text) {
  return Module().Handle && Module().EncSetTag(handle, name, text);
}

BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void* buffer, DWORD length) {
  if (!Module().Handle) return errno = EINVAL, false;
  return Module().EncWrite(handle, buffer, length);
}

BOOL BASS_WMA_EncodeClose(HWMENCODE handle) {
  if (!Module().Handle) return errno = EINVAL, false;
  return Module().EncClose(handle);
}
