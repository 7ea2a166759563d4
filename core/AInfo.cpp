/*
 * Cuts a text for a TAInfo to its first MaxTextLength characters.
 */
#include "core/AInfo.h"

#include "core/Text.h"

std::string LimitText(std::string_view text) { return Utf8Prefix(text, MaxTextLength); }
