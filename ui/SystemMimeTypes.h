#pragma once
// The system's MIME database as the class root reads it.
#include <string>

// The MIME type of an extension with its dot (".mp3" gives "audio/mpeg"); empty when the
// database knows none.
std::string SystemMimeTypeOf(const std::string& extension);
