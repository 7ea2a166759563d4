/*
 * Derives the words and types the file-manager menus are built from. ActionArguments gives an
 * action's command-line words. RegisteredMenuTypes checks the class root per extension.
 * MimeTypesOf drops repeated types.
 */
#include "platform/filemanager/MenuActions.h"

#include <algorithm>

#include "platform/registry/ContextMenuRegistration.h"

std::string ActionArguments(const TMenuAction& action) {
  std::string words = action.Mode;
  // An empty target adds nothing, so "a" and "o" actions give one word and convert actions give
  // two, such as "c WAV".
  if (*action.Target) words += std::string(" ") + action.Target;
  return words;
}

std::vector<TMenuType> RegisteredMenuTypes(const TClassRoot& root) {
  std::vector<TMenuType> types;
  for (const char* extension : RegisteredExtensions) {
    const std::optional<TClassKey> extension_key = root.OpenKey(extension);
    if (!extension_key) continue;
    const std::string file_type = root.DefaultString(*extension_key).value_or("");
    if (file_type.empty()) continue;
    // An extension counts only when its file type's handler key names exactly
    // ContextMenuHandlerId. That file type string is kept as the entry's MimeType.
    const std::optional<TClassKey> handler =
        root.OpenKey(file_type + "\\shellex\\ContextMenuHandlers\\Sonivert");
    if (handler && root.DefaultString(*handler) == ContextMenuHandlerId)
      types.push_back({extension, file_type});
  }
  return types;
}

std::vector<std::string> MimeTypesOf(const std::vector<TMenuType>& types) {
  std::vector<std::string> mime_types;
  // A linear search keeps each type at its first position.
  for (const TMenuType& type : types)
    if (std::find(mime_types.begin(), mime_types.end(), type.MimeType) == mime_types.end())
      mime_types.push_back(type.MimeType);
  return mime_types;
}
