#pragma once
// Attaches the file-manager menu of Sonivert to the file type of one audio extension, in
// the class root. Nothing removes the entries; running it again changes nothing.
#include <functional>
#include <string>

#include "platform/registry/ClassRoot.h"

// The class identifier under which the menu extension is known.
inline constexpr const char* ContextMenuHandlerId = "{6F1E93B2-4C07-4A5D-B8E1-27D0C5A9F314}";
// The audio extensions the menu is registered for, in the order of registration.
inline constexpr const char* RegisteredExtensions[] = {".wav", ".mp3", ".wma", ".ogg"};
// The caption of the box that reports an extension without a file type.
inline constexpr const char* RegistrationCaption = "Sonivert";
// The error that ends a registration (and the remaining extensions) when a write fails.
inline constexpr const char* RegistrationWriteError = "Error creating system registry entry";

// Shows the user a message with the caption RegistrationCaption.
using TRegistrationNotice = std::function<void(const std::string& text)>;

// extension with its dot (".mp3"). An extension the class root does not hold is skipped
// quietly; one without a file type is told to the user ("Can not register the file type
// .mp3") and writes nothing. Otherwise the three handler keys of the file type get their
// default values. A failed write raises std::runtime_error(RegistrationWriteError); a
// default value that is not a string raises the store's own EClassRootError.
void RegisterContextMenu(TClassRoot& root, const std::string& extension,
                         const TRegistrationNotice& tell);
