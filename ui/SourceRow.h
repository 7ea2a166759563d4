#pragma once
// The list row of one source file, as the add command and the hand-off list make it.
#include <optional>
#include <string>

#include "core/ListRow.h"

// Nothing for a path whose extension names no supported kind. Otherwise the file is
// inspected from an empty record (tags never carry over from another file): caption the
// title, sub-items the duration text, the path exactly as given and the five tag texts,
// image index the kind (0 WAV, 1 MP3, 2 WMA, 3 OGG).
std::optional<TListRow> SourceFileRow(const std::string& path);
