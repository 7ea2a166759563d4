#pragma once
// The class root: the store of file-type keys under which the file-manager menu is
// registered. Keys are named like registry keys ("audio/mpeg\shellex", "\" between the
// levels, letter case not significant) and hold typed values, the default value under the
// empty name. The store is a text file a person can read; every change rewrites it whole
// and atomically. A key the file does not hold that names an extension (".mp3") is read
// from the system's MIME database through an injected lookup: its default value is the
// MIME type ("audio/mpeg"), which plays the file type. Keys are written to the file only.
#include <functional>
#include <optional>
#include <string>

#include "platform/registry/ClassRootText.h"

// The MIME type of an extension with its dot (".mp3" gives "audio/mpeg"); empty when unknown.
using TMimeLookup = std::function<std::string(const std::string& extension)>;

// An open key. It holds no resource, so closing it is the end of its scope.
struct TClassKey {
  std::string Name;
};

class TClassRoot {
 public:
  TClassRoot(std::string path, TMimeLookup mime_lookup);

  // "$XDG_CONFIG_HOME/sonivert-2003/classes", by default under "~/.config".
  static std::string DefaultPath();
  const std::string& Path() const { return path_; }

  // Opens an existing key for full access without creating it; nothing when neither the
  // file nor the MIME database holds it.
  std::optional<TClassKey> OpenKey(const std::string& name) const;
  // Creates the key with every level above it, or opens it when it exists.
  TClassKey CreateKey(const std::string& name);
  // A value of an open key ("" is the default value); nothing when the key has none.
  std::optional<TClassValue> Value(const TClassKey& key, const std::string& value_name) const;
  // The default value as text; nothing when missing; EClassRootError when not a string.
  std::optional<std::string> DefaultString(const TClassKey& key) const;
  // Sets a value; its other values and its subkeys stay as they are.
  void SetValue(const TClassKey& key, const std::string& value_name, const TClassValue& value);

 private:
  TClassKeys Load() const;
  void Save(const TClassKeys& keys) const;
  std::optional<std::string> MimeKeyValue(const std::string& name) const;

  std::string path_;
  TMimeLookup mime_lookup_;
};
