#pragma once
// Replaces a whole file so that a reader sees either the old content or the new one, never a
// truncated mix: the bytes go to a temporary file beside it, which is then renamed over it.
#include <string>
#include <string_view>

// Throws std::runtime_error naming the file and the system's reason when any step fails;
// the old file is then left as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
