#pragma once
// The application's desktop entry "sonivert-2003.desktop": the program in the desktop's
// application menu and in "Open With" for the audio types (opened files go to the main
// window's list), with the options and the ripping of an audio CD as further actions.
#include <string>
#include <vector>

std::string ApplicationDesktopEntry(const std::string& program_folder,
                                    const std::vector<std::string>& mime_types);
