/*
 * Builds the text of the application's desktop entry from the program folder and the MIME types it
 * lists. The main Exec line and the Options action run the menu program in the program folder,
 * quoted for the Exec key. The CD action runs the main program "sonivert" with "r D".
 */
#include "platform/filemanager/DesktopEntry.h"

#include "platform/filemanager/MenuActions.h"
#include "platform/filemanager/Quoting.h"

std::string ApplicationDesktopEntry(const std::string& program_folder,
                                    const std::vector<std::string>& mime_types) {
  const std::string menu_program = DesktopExecQuote(program_folder + MenuProgramName);
  std::string types;
  // Each type ends in a semicolon, the list form of the MimeType key. An empty list leaves the key
  // with no value.
  for (const std::string& type : mime_types) types += type + ";";
  // Without files the menu program starts the main window plainly.
  return std::string("[Desktop Entry]\nType=Application\nVersion=1.4\nName=") + MenuTitle +
         "\nGenericName=Audio Converter\nComment=Convert audio files between WAV, MP3, WMA and "
         "Ogg Vorbis\nIcon=" +
         ApplicationId + "\nExec=" + KeyFileValue(menu_program + " a %F") +
         "\nTerminal=false\nCategories=AudioVideo;Audio;\nKeywords=convert;mp3;wav;wma;ogg;\n"
         "MimeType=" +
         types +
         "\nStartupWMClass=sonivert\nActions=options;rip-cd;\n\n[Desktop Action options]\n"
         "Name=Options\nExec=" +
         KeyFileValue(menu_program + " o") +
         "\n\n[Desktop Action rip-cd]\nName=Rip an audio CD\nExec=" +
         KeyFileValue(DesktopExecQuote(program_folder + "sonivert") + " r D") + "\n";
}
