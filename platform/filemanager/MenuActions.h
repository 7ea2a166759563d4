#pragma once
// What the file-manager menu offers and for which files: six actions in one "Sonivert 2003"
// submenu, each a call of the menu program "sonivert-menu" in the program folder, shown for
// the audio types the class root lists with the handler key "Sonivert".
#include <string>
#include <vector>

#include "platform/registry/ClassRoot.h"

inline constexpr const char* MenuTitle = "Sonivert 2003";
inline constexpr const char* MenuProgramName = "sonivert-menu";
// The icon of the program in the desktop's icon theme, and its desktop entry's name.
inline constexpr const char* ApplicationId = "sonivert-2003";

struct TMenuAction {
  const char* Id;      // names the action in files that hold several
  const char* Label;   // the menu item
  const char* Mode;    // the run mode letter
  const char* Target;  // the target of mode c, or empty
};

inline constexpr TMenuAction MenuActions[] = {
    {"wav", "Convert to WAV", "c", "WAV"},        {"mp3", "Convert to MP3", "c", "MP3"},
    {"wma", "Convert to WMA", "c", "WMA"},        {"ogg", "Convert to OGG", "c", "OGG"},
    {"add", "Add to the Sonivert list", "a", ""}, {"options", "Options", "o", ""},
};

// The run mode and target words that follow the menu program on an action's command line.
std::string ActionArguments(const TMenuAction& action);

// An audio type the menu is shown for.
struct TMenuType {
  std::string Extension;  // with its dot, lower case
  std::string MimeType;
  bool operator==(const TMenuType&) const = default;
};

// The audio extensions whose file type carries the "Sonivert" handler in the class root,
// in the order of registration, with their file types.
std::vector<TMenuType> RegisteredMenuTypes(const TClassRoot& root);
// The distinct MIME types of the list, in order.
std::vector<std::string> MimeTypesOf(const std::vector<TMenuType>& types);
