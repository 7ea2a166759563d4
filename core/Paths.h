#pragma once
// Path helpers. Folders are separated by "/"; the extension of a path is the text from
// the last "." that stands after the last "/".
#include <string>
#include <string_view>

// Index of the extension's dot, or npos when the file name has none.
std::size_t ExtensionDot(std::string_view path);
// The extension with its dot, or empty.
std::string ExtensionPart(std::string_view path);
// The text after the last "/".
std::string FileNamePart(std::string_view path);
// The path with its extension replaced by ext, or with ext appended when it has none.
std::string ReplaceExtension(std::string_view path, std::string_view ext);
// The folder of the running program file, ending in "/".
std::string ProgramFolder();
// The user's home folder: $HOME, else the password database's entry, else "/".
std::string HomeFolder();
// A folder of the base directory specification: the variable when it holds an absolute
// path (an empty or relative setting is ignored), else home_fallback under the home folder.
std::string XdgFolder(const char* variable, std::string_view home_fallback);
// The help document in the program folder, opened by the help commands.
inline constexpr const char* HelpFileName = "svt.html";
// The text with each of " * / : < > ? \ | replaced by "_"; its length never changes.
std::string SafeFileName(std::string_view text);
