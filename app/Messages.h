#pragma once
// The program's message boxes. With SONIVERT_MESSAGE_TIMEOUT=N in the environment every box
// closes itself after N seconds and its text is also written to standard error, so a batch
// started from a script ends without anyone at the screen.
#include <string>

inline constexpr const char* ProgramCaption = "Sonivert 2003";

// Modal box with the caption "Sonivert 2003", an information icon and OK.
void ShowMessage(const std::string& text);
// Modal box with the given caption, a critical icon and OK.
void ShowErrorMessage(const std::string& caption, const std::string& text);
