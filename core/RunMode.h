#pragma once
#include <string_view>

// What one start of the program does, chosen by its first argument.
enum class TRunMode { Convert, Add, Options, CDTracks, Plain };

// The first argument lower-cased (ASCII letters) and compared with "c", "a", "o", "r".
TRunMode RunModeOf(std::string_view first_argument);
