#pragma once
// JSON text for the programs that print what they see for other programs to read.
#include <string>
#include <string_view>

// A JSON string literal of a UTF-8 text: quotes, backslashes and control characters are
// escaped, and a byte that is not part of well-formed UTF-8 (a file name may hold any
// bytes) becomes U+FFFD, so the result is always valid JSON.
std::string JsonQuoted(std::string_view text);
