/*
 * Resets an info record, then fills its path and title from the given path alone.
 */
#include "app/InspectSource.h"

#include "app/Paths.h"
#include "app/Text.h"

void InspectSource(const std::string& path, TAInfo& info) {
  info = TAInfo{};
  info.Path = TrimControl(path);
  const std::string name = FileNamePart(path);
  const std::size_t chars = name.size();
  // The last four characters are dropped, so "song.wav" gives "song"; a name of four or fewer
  // characters gives an empty title.
  info.Title = chars > 4 ? name.substr(0, chars - 4) : std::string();
}
