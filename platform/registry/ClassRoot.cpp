/*
 * Keeps the class root in one text file with no cache. Every call loads the whole file into
 * TClassKeys through ParseClassRootText. Every change writes the whole map back through
 * FormatClassRootText with an atomic write. A key the file lacks falls back to the MIME lookup
 * only when it names an extension, and only for its default value. Failures are raised as
 * EClassRootError.
 */
#include "platform/registry/ClassRoot.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AtomicFile.h"
#include "core/Paths.h"

namespace {

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw EClassRootError("Cannot write the class root file " + path + ": " + reason + ".");
}

// An extension key is one level whose name starts with the dot.
bool NamesExtension(const std::string& name) {
  // ".mp3" qualifies, while "." and ".mp3\shell" do not.
  return name.size() > 1 && name.front() == '.' && name.find('\\') == std::string::npos;
}

}  // namespace

TClassRoot::TClassRoot(std::string path, TMimeLookup mime_lookup)
    : path_(std::move(path)), mime_lookup_(std::move(mime_lookup)) {}

std::string TClassRoot::DefaultPath() {
  return XdgFolder("XDG_CONFIG_HOME", ".config") + "/sonivert-2003/classes";
}

TClassKeys TClassRoot::Load() const {
  std::error_code missing;
  // As with owned files, a failed existence check goes on to the open so that its error gets
  // reported.
  if (!std::filesystem::exists(path_, missing) && !missing) return {};
  std::ifstream file(path_, std::ios::binary);
  if (!file) {
    throw EClassRootError("Cannot read the class root file " + path_ + ": " + std::strerror(errno) +
                          ".");
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw EClassRootError("Cannot read the class root file " + path_ + ".");
  return ParseClassRootText(text, path_);
}

void TClassRoot::Save(const TClassKeys& keys) const {
  // A file the user made read-only refuses writing, as a protected key would.
  if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0)
    CannotWrite(path_, std::strerror(errno));
  // The parent folders must exist before the atomic write can place the file.
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  if (error) CannotWrite(path_, error.message());
  try {
    WriteFileAtomically(path_, FormatClassRootText(keys));
  } catch (const std::runtime_error& failure) {
    throw EClassRootError(failure.what());
  }
}

std::optional<std::string> TClassRoot::MimeKeyValue(const std::string& name) const {
  // With no lookup injected, or for a name that is not an extension, there is no fallback.
  if (!NamesExtension(name) || !mime_lookup_) return std::nullopt;
  std::string type = mime_lookup_(name);
  if (type.empty()) return std::nullopt;
  return type;
}

std::optional<TClassKey> TClassRoot::OpenKey(const std::string& name) const {
  const TClassKeys keys = Load();
  // The returned key carries the name as the file stores it (found->first), not the name as asked.
  if (const auto found = keys.find(name); found != keys.end()) return TClassKey{found->first};
  // A key only the MIME database knows opens without writing the file.
  if (MimeKeyValue(name)) return TClassKey{name};
  return std::nullopt;
}

TClassKey TClassRoot::CreateKey(const std::string& name) {
  if (!IsValidKeyName(name)) throw EClassRootError("Invalid class root key name \"" + name + "\".");
  TClassKeys keys = Load();
  bool added = false;
  // Each prefix up to a backslash is one level, so "a\b\c" visits "a", "a\b" and "a\b\c". When end
  // is npos the whole name is taken, and the loop stops.
  for (std::size_t end = name.find('\\');; end = name.find('\\', end + 1)) {
    const std::string level = name.substr(0, end);
    const auto [entry, is_new] = keys.try_emplace(level, TClassKeyData{level, {}});
    // A key only the MIME database held keeps its file type once it is in the file.
    if (is_new)
      if (auto type = MimeKeyValue(level)) entry->second.Values[""] = TClassValue::String(*type);
    added |= is_new;
    if (end == std::string::npos) break;
  }
  // The file is rewritten only when some level was new, so creating an existing key writes
  // nothing.
  if (added) Save(keys);
  // The find cannot fail, because the loop ended by emplacing the full name.
  return TClassKey{keys.find(name)->first};
}

std::optional<TClassValue> TClassRoot::Value(const TClassKey& key,
                                             const std::string& value_name) const {
  const TClassKeys keys = Load();
  // A key the file holds answers only from its own values, with no MIME fallback even for its
  // default.
  if (const auto found = keys.find(key.Name); found != keys.end()) {
    const auto value = found->second.Values.find(value_name);
    if (value == found->second.Values.end()) return std::nullopt;
    return value->second;
  }
  // The MIME type stands in only as the default value of a key that is absent from the file.
  if (value_name.empty())
    if (auto type = MimeKeyValue(key.Name)) return TClassValue::String(*type);
  return std::nullopt;
}

std::optional<std::string> TClassRoot::DefaultString(const TClassKey& key) const {
  const std::optional<TClassValue> value = Value(key, "");
  if (!value) return std::nullopt;
  // A default of another kind is an error, not a missing value.
  if (value->Kind != TClassValueKind::String)
    throw EClassRootError("The default value of the class root key \"" + key.Name +
                          "\" is not a string.");
  return value->Text;
}

void TClassRoot::SetValue(const TClassKey& key, const std::string& value_name,
                          const TClassValue& value) {
  TClassKeys keys = Load();
  const auto found = keys.find(key.Name);
  // A key opened only from the MIME database cannot take values until CreateKey writes it, along
  // with its type, into the file.
  if (found == keys.end())
    throw EClassRootError("The class root key \"" + key.Name + "\" does not exist.");
  // A value of the same name is replaced, and the file is saved even when the value is unchanged.
  found->second.Values[value_name] = value;
  Save(keys);
}
