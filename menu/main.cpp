// The menu program "sonivert-menu", which the file managers' actions call:
//   sonivert-menu MODE [TARGET] FILE...   hands the files to the program beside it
//   sonivert-menu --register              registers the menu and writes the actions
//   sonivert-menu --unregister            removes the actions again
//   sonivert-menu --desktop-entry         prints the application's desktop entry
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/HandOffList.h"
#include "core/HandOffLock.h"
#include "core/Paths.h"
#include "platform/filemanager/DesktopEntry.h"
#include "platform/filemanager/FileManagerMenu.h"
#include "platform/filemanager/MenuRequest.h"
#include "platform/registry/ContextMenuRegistration.h"
#include "platform/registry/MimeGlobs.h"

extern char** environ;

namespace {

// How long an action waits for the program started by another one to read its list.
std::chrono::milliseconds HandOverWait() {
  const char* seconds = std::getenv("SONIVERT_MENU_WAIT");
  return std::chrono::milliseconds(seconds && *seconds ? std::atol(seconds) * 1000 : 20000);
}

int Register() {
  TClassRoot root(TClassRoot::DefaultPath(), MimeTypeFromGlobs);
  for (const char* extension : RegisteredExtensions)
    RegisterContextMenu(root, extension,
                        [](const std::string& text) { std::cerr << text << "\n"; });
  WriteFileManagerMenu(TDesktopFolders::FromEnvironment(), ProgramFolder(),
                       RegisteredMenuTypes(root));
  return 0;
}

int PrintDesktopEntry() {
  std::vector<TMenuType> types;
  for (const char* extension : RegisteredExtensions)
    types.push_back({extension, MimeTypeFromGlobs(extension)});
  std::erase_if(types, [](const TMenuType& type) { return type.MimeType.empty(); });
  std::cout << ApplicationDesktopEntry(ProgramFolder(), MimeTypesOf(types));
  return std::cout.flush() ? 0 : 1;
}

// Starts the program of the program folder in its own session and does not wait for it.
bool StartProgram(const std::vector<std::string>& arguments) {
  const std::string program = ProgramFolder() + "sonivert";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) std::cerr << "Cannot start " << program << ": " << std::strerror(error) << "\n";
  return error == 0;
}

int HandOver(const TMenuRequest& request) {
  if (request.Mode == 'o') return StartProgram({"o"}) ? 0 : 1;
  // Opening the program without files is its plain start.
  if (request.Files.empty()) return StartProgram({}) ? 0 : 1;
  const std::string list = ProgramFolder() + HandOffFileName;
  std::optional<THandOffLock> lock = THandOffLock::Acquire(list, HandOverWait());
  if (!lock) {
    std::cerr << "Sonivert 2003 is still taking over the files of an earlier menu action; "
                 "nothing was handed over. Please try again in a moment.\n";
    return 3;
  }
  WriteFileAtomically(list, HandOffListText(request));
  lock->PassToChild();
  return StartProgram({std::string(1, request.Mode)}) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    if (arguments.size() == 1 && arguments[0] == "--register") return Register();
    if (arguments.size() == 1 && arguments[0] == "--unregister") {
      RemoveFileManagerMenu(TDesktopFolders::FromEnvironment());
      return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--desktop-entry") return PrintDesktopEntry();
    std::error_code unknown;
    const std::string current_folder = std::filesystem::current_path(unknown).string();
    std::string error;
    const std::optional<TMenuRequest> request = ParseMenuRequest(arguments, current_folder, error);
    if (!request) {
      std::cerr << error << "\n";
      return 2;
    }
    return HandOver(*request);
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
}
