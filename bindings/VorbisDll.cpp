/*
 * Loads the Vorbis encoder module with dlopen, resolves its entry points by name into a
 * TVorbisEntryPoints, and keeps the handle until the TVorbisDll is destroyed. VorbisDll() holds
 * one program-wide instance, created on its first call; LoadVorbisDll loads that instance. SetPath
 * only takes effect before a successful Load.
 */
#include "bindings/VorbisDll.h"

#include <dlfcn.h>

#include "core/Paths.h"

namespace {

// Casts a dlsym result to a function pointer; a name the module lacks gives null.
template <typename T>
T* Resolve(void* handle, const char* name) {
  return reinterpret_cast<T*>(dlsym(handle, name));
}

}  // namespace

TVorbisDll::TVorbisDll(std::string path) : path_(std::move(path)) {}

TVorbisDll::~TVorbisDll() {
  if (handle_) dlclose(handle_);
}

void TVorbisDll::SetPath(std::string path) {
  // Once the module is loaded, the path stays as it is, so it keeps naming the module in use.
  if (!handle_) path_ = std::move(path);
}

bool TVorbisDll::Load() {
  if (handle_) return true;
  // The count only grows when the disk is searched, not when the module is already loaded.
  ++load_attempts_;
  // The module beside the program comes first; then the system's library search finds an
  // installed one by its file name.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The bare file name has no slash, so dlopen looks it up through the library search paths.
  if (!handle_) handle_ = dlopen(FileNamePart(path_).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return false;
  entries_.EncOpen = Resolve<TVbEncOpen>(handle_, "vbEncOpen");
  entries_.EncWrite = Resolve<TVbEncWrite>(handle_, "vbEncWrite");
  entries_.EncClose = Resolve<TVbEncClose>(handle_, "vbEncClose");
  entries_.DecOpen = dlsym(handle_, "vbDecOpen");
  entries_.DecRead = dlsym(handle_, "vbDecRead");
  entries_.DecSeek = dlsym(handle_, "vbDecSeek");
  entries_.DecClose = dlsym(handle_, "vbDecClose");
  entries_.Version = dlsym(handle_, "vbVersion");
  return true;
}

TVorbisDll& VorbisDll() {
  // A function-local static is built on the first call and destroyed at program exit, and its
  // destructor closes the module.
  static TVorbisDll program_module(ProgramFolder() + "Vorbis.so");
  return program_module;
}

bool LoadVorbisDll() { return VorbisDll().Load(); }
