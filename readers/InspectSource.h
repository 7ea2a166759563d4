#pragma once
#include <string>

#include "core/AInfo.h"

// Fills info from scratch with the playing time and tag texts of one source file. Never
// raises: a missing, unreadable or unknown file gives no duration and no texts, and the
// file name without its last four characters as title.
void InspectSource(const std::string& path, TAInfo& info);
