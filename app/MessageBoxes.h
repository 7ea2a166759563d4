#pragma once
// The program's message boxes. With SONIVERT_MESSAGE_TIMEOUT=N in the environment every box
// closes itself after N seconds and its text is also written to standard error, so a batch
// started from a script ends without anyone at the screen.
#include <string>

// Modal box with the given caption, an information icon and OK.
void ShowInformationBox(const std::string& caption, const std::string& text);
// Modal box with the given caption, a critical icon and OK.
void ShowErrorBox(const std::string& caption, const std::string& text);
// Unattended use: whether boxes close themselves, and after how many seconds.
bool Unattended();
int UnattendedMessageTimeout();
