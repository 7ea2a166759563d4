#pragma once
#include "cli/CliOptions.h"

// Exit codes of sonivert-cli.
inline constexpr int ExitAllDone = 0;
inline constexpr int ExitSomeNotDone = 1;
inline constexpr int ExitUsage = 2;

// Converts the sources of the options; returns the exit code. Raises EUsage for an output
// folder that is not one.
int RunConvert(const TConvertOptions& options);
