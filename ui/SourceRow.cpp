/*
 * Builds a source file's list row: an unsupported extension gives nothing. Otherwise a fresh
 * record is inspected, and its title, duration, the path and the tags fill the row. The image
 * index is the format's enum value.
 */
#include "ui/SourceRow.h"

#include "core/AInfo.h"
#include "core/AudioFormat.h"
#include "readers/InspectSource.h"

std::optional<TListRow> SourceFileRow(const std::string& path) {
  const TAudioFormat kind = AudioFormatOf(path);
  if (kind == TAudioFormat::Unknown) return std::nullopt;
  TAInfo info;
  InspectSource(path, info);
  TListRow row;
  row.Caption = info.Title;
  row.SubItems = {DurationText(info.Duration),
                  path,
                  info.Album,
                  info.Artist,
                  info.Comment,
                  info.Genre,
                  info.Year};
  row.ImageIndex = static_cast<int>(kind);
  return row;
}
