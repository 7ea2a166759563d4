#pragma once
// The system's MIME database read without Qt: the "globs2" files of shared-mime-info, the
// user's data folder first, then the system's. Used where no window library is at hand.
#include <string>
#include <string_view>
#include <vector>

// The MIME type of an extension with its dot (".mp3" gives "audio/mpeg"): the heaviest
// "*.ext" pattern, the first one found on a tie; empty when no file knows the extension.
std::string MimeTypeFromGlobs(const std::string& extension);
// The same lookup in the given globs2 texts, in order of precedence.
std::string MimeTypeInGlobs(const std::vector<std::string>& globs_texts,
                            std::string_view extension);
