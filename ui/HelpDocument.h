#pragma once
// Opens the help document "svt.html" of the program folder with the desktop's viewer. The
// result is not examined: a missing document or viewer shows nothing from the program.
#include <string>

void OpenHelpDocument(const std::string& program_folder);
