#pragma once
// The "Sonivert 2003" menu in the file managers of the Linux desktop, written into the
// user's folders: Nautilus and Caja scripts, Nemo actions, a Dolphin service menu and Thunar
// custom actions. Each action calls the menu program of the program folder.
#include <string>
#include <vector>

#include "platform/filemanager/MenuActions.h"

// The user's folders of the base directory specification.
struct TDesktopFolders {
  std::string DataHome;    // $XDG_DATA_HOME or ~/.local/share
  std::string ConfigHome;  // $XDG_CONFIG_HOME or ~/.config
  static TDesktopFolders FromEnvironment();
};

// Writes every file manager's actions for the types; with no types the menu is removed.
// A second run with the same arguments leaves every file exactly as it was. Raises
// EMenuFileError (platform/filemanager/OwnedFiles.h) naming a file that cannot be written.
void WriteFileManagerMenu(const TDesktopFolders& folders, const std::string& program_folder,
                          const std::vector<TMenuType>& types);
// Removes exactly what WriteFileManagerMenu writes, and the folders that leaves empty.
void RemoveFileManagerMenu(const TDesktopFolders& folders);

// The files written whole, for the given folders (the Thunar actions file is merged).
std::vector<std::string> FileManagerMenuFiles(const TDesktopFolders& folders);
std::string ThunarActionsPath(const TDesktopFolders& folders);
