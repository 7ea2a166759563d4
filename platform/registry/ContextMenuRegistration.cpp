/*
 * Finds the file type of one extension through the extension key's default string, then creates
 * three nested keys under that type, the deepest holding the handler identifier as its default.
 */
#include "platform/registry/ContextMenuRegistration.h"

#include <stdexcept>

void RegisterContextMenu(TClassRoot& root, const std::string& extension,
                         const TRegistrationNotice& tell) {
  const std::optional<TClassKey> extension_key = root.OpenKey(extension);
  if (!extension_key) return;
  const std::string file_type = root.DefaultString(*extension_key).value_or("");
  if (file_type.empty()) {
    tell("Can not register the file type " + extension);
    return;
  }
  const std::pair<std::string, std::string> entries[] = {
      {file_type + "\\shellex", ""},
      {file_type + "\\shellex\\ContextMenuHandlers", ""},
      {file_type + "\\shellex\\ContextMenuHandlers\\Sonivert", ContextMenuHandlerId},
  };
  // Only write failures are turned into RegistrationWriteError; an EClassRootError raised by
  // DefaultString above propagates unchanged.
  try {
    for (const auto& [name, value] : entries)
      root.SetValue(root.CreateKey(name), "", TClassValue::String(value));
  } catch (const EClassRootError&) {
    throw std::runtime_error(RegistrationWriteError);
  }
}
