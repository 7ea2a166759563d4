/*
 * Shortens a text to its MaxTextLength prefix using Utf8Prefix.
 */
#include "app/AInfo.h"

#include "app/Text.h"

std::string LimitText(std::string_view text) { return Utf8Prefix(text, MaxTextLength); }
