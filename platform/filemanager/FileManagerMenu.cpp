#include "platform/filemanager/FileManagerMenu.h"

#include "core/Paths.h"
#include "platform/filemanager/OwnedFiles.h"
#include "platform/filemanager/Quoting.h"
#include "platform/filemanager/ThunarActions.h"

namespace {

struct TOwnedFile {
  std::string Path;
  std::string BaseFolder;  // the user folder it lives under; removal climbs no higher
  std::string Content;
  TOwnedMode Mode = TOwnedMode::Regular;
};

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) out += item + separator;
  return out;
}

// A script of the Nautilus or Caja "Scripts" menu: its folder is the submenu, its file name
// the item. These file managers pass the selection as arguments (names relative to the
// current folder, or URIs of remote files), which the menu program resolves.
TOwnedFile Script(const std::string& scripts_folder, const std::string& base,
                  const std::string& menu_program, const TMenuAction& action) {
  return {scripts_folder + "/" + MenuTitle + "/" + action.Label, base,
          std::string("#!/bin/sh\n# ") + MenuTitle + ": " + action.Label +
              " (written by the program's menu registration)\nexec " + ShellQuote(menu_program) +
              " " + ActionArguments(action) + " \"$@\"\n",
          TOwnedMode::Executable};
}

// Nemo shows one item per action file; it has no submenu of its own making, so the item
// names the program.
TOwnedFile NemoAction(const TDesktopFolders& folders, const std::string& menu_program,
                      const TMenuAction& action, const std::vector<std::string>& mime_types) {
  return {folders.DataHome + "/nemo/actions/" + ApplicationId + "-" + action.Id + ".nemo_action",
          folders.DataHome,
          std::string("[Nemo Action]\nName=") + MenuTitle + ": " + action.Label +
              "\nComment=" + action.Label + " with " + MenuTitle + "\nExec=" +
              KeyFileValue(ShellQuote(menu_program) + " " + ActionArguments(action) + " %F") +
              "\nIcon-Name=" + ApplicationId +
              "\nSelection=notnone\nMimetypes=" + Joined(mime_types, ";") + "\n",
          TOwnedMode::Regular};
}

// Dolphin's service menu: one file, its actions in the "Sonivert 2003" submenu. Dolphin
// reads it only when it is executable. URIs let the menu program refuse remote files
// instead of working on temporary copies.
TOwnedFile DolphinServiceMenu(const TDesktopFolders& folders, const std::string& menu_program,
                              const std::vector<std::string>& mime_types) {
  const std::string program = DesktopExecQuote(menu_program);
  std::string text = std::string("[Desktop Entry]\nType=Application\nName=") + MenuTitle +
                     "\nIcon=" + ApplicationId + "\nExec=" + KeyFileValue(program + " a %U") +
                     "\nMimeType=" + Joined(mime_types, ";") + "\nActions=";
  for (const TMenuAction& action : MenuActions) text += std::string(action.Id) + ";";
  text += std::string("\nX-KDE-Submenu=") + MenuTitle + "\n";
  for (const TMenuAction& action : MenuActions) {
    text += std::string("\n[Desktop Action ") + action.Id + "]\nName=" + action.Label +
            "\nIcon=" + ApplicationId +
            "\nExec=" + KeyFileValue(program + " " + ActionArguments(action) + " %U") + "\n";
  }
  return {folders.DataHome + "/kio/servicemenus/" + ApplicationId + ".desktop", folders.DataHome,
          text, TOwnedMode::Executable};
}

std::vector<TOwnedFile> OwnedFiles(const TDesktopFolders& folders,
                                   const std::string& program_folder,
                                   const std::vector<TMenuType>& types) {
  const std::string menu_program = program_folder + MenuProgramName;
  const std::vector<std::string> mime_types = MimeTypesOf(types);
  std::vector<TOwnedFile> files;
  for (const TMenuAction& action : MenuActions) {
    files.push_back(
        Script(folders.DataHome + "/nautilus/scripts", folders.DataHome, menu_program, action));
    files.push_back(
        Script(folders.ConfigHome + "/caja/scripts", folders.ConfigHome, menu_program, action));
    files.push_back(NemoAction(folders, menu_program, action, mime_types));
  }
  files.push_back(DolphinServiceMenu(folders, menu_program, mime_types));
  return files;
}

// Thunar matches file names, so the patterns are the extensions in both letter cases.
std::string ThunarActionElements(const std::string& menu_program,
                                 const std::vector<TMenuType>& types) {
  std::string patterns;
  for (const TMenuType& type : types) {
    std::string upper = type.Extension;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    patterns += "*" + type.Extension + ";*" + upper + ";";
  }
  std::string out;
  for (const TMenuAction& action : MenuActions) {
    // "%%" keeps a percent sign of the program's path from being read as a field code.
    std::string command = ShellQuote(menu_program);
    for (std::size_t at = 0; (at = command.find('%', at)) != std::string::npos; at += 2)
      command.insert(at, "%");
    out +=
        std::string("<action>\n\t<icon>") + ApplicationId + "</icon>\n\t<name>" +
        XmlText(action.Label) + "</name>\n\t<submenu>" + MenuTitle + "</submenu>\n\t<unique-id>" +
        ApplicationId + "-" + action.Id + "</unique-id>\n\t<command>" +
        XmlText(command + " " + ActionArguments(action) + " %F") + "</command>\n\t<description>" +
        XmlText(std::string(action.Label) + " with " + MenuTitle) + "</description>\n\t<patterns>" +
        XmlText(patterns) + "</patterns>\n\t<audio-files/>\n\t<other-files/>\n</action>\n";
  }
  return out;
}

}  // namespace

TDesktopFolders TDesktopFolders::FromEnvironment() {
  return {XdgFolder("XDG_DATA_HOME", ".local/share"), XdgFolder("XDG_CONFIG_HOME", ".config")};
}

std::string ThunarActionsPath(const TDesktopFolders& folders) {
  return folders.ConfigHome + "/Thunar/uca.xml";
}

std::vector<std::string> FileManagerMenuFiles(const TDesktopFolders& folders) {
  std::vector<std::string> paths;
  for (const TOwnedFile& file : OwnedFiles(folders, "", {})) paths.push_back(file.Path);
  return paths;
}

void WriteFileManagerMenu(const TDesktopFolders& folders, const std::string& program_folder,
                          const std::vector<TMenuType>& types) {
  if (types.empty()) {
    RemoveFileManagerMenu(folders);
    return;
  }
  for (const TOwnedFile& file : OwnedFiles(folders, program_folder, types))
    WriteOwnedFile(file.Path, file.Content, file.Mode);
  const std::string thunar = ThunarActionsPath(folders);
  const std::optional<std::string> merged =
      MergeThunarActions(ReadOwnedFile(thunar).value_or(NewThunarActionsFile()),
                         ThunarActionElements(program_folder + MenuProgramName, types));
  // A file we cannot make sense of is the user's business; it is left as it is.
  if (merged) WriteOwnedFile(thunar, *merged, TOwnedMode::AsItIs);
}

void RemoveFileManagerMenu(const TDesktopFolders& folders) {
  for (const TOwnedFile& file : OwnedFiles(folders, "", {}))
    RemoveOwnedFile(file.Path, file.BaseFolder);
  const std::string thunar = ThunarActionsPath(folders);
  const std::optional<std::string> text = ReadOwnedFile(thunar);
  if (!text) return;
  const std::optional<std::string> rest = WithoutThunarActions(*text);
  if (!rest || *rest == *text) return;
  // A file that held nothing but ours was made by us.
  if (*rest == NewThunarActionsFile())
    RemoveOwnedFile(thunar, folders.ConfigHome);
  else
    WriteOwnedFile(thunar, *rest, TOwnedMode::AsItIs);
}
