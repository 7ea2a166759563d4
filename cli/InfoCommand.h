#pragma once
#include "cli/CliOptions.h"

// Prints what source inspection sees in each file, as text or one JSON object per line;
// returns the exit code (1 when a file is missing or is a folder).
int RunInfo(const TInfoOptions& options);
