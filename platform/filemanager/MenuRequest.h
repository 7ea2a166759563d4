#pragma once
// What the menu program is asked to do: "MODE [TARGET] FILE...", as a file manager's
// action passes it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TMenuRequest {
  char Mode = 0;                   // 'c', 'a' or 'o'
  std::string Target;              // "WAV", "MP3", "WMA" or "OGG" for mode c, else empty
  std::vector<std::string> Files;  // local paths, absolute
};

// A file argument as a local absolute path: a "file:" URI decoded (no host or "localhost"),
// a relative path joined to current_folder. Nothing for any other URI, a path holding a
// line break (the hand-off list has one path a line), or an undecodable URI.
std::optional<std::string> LocalPathOf(std::string_view argument,
                                       const std::string& current_folder);

// The request of the arguments after the program name; nothing with a message for the user
// in error when they are not understood or name a file that is not local.
std::optional<TMenuRequest> ParseMenuRequest(const std::vector<std::string>& arguments,
                                             const std::string& current_folder, std::string& error);

// The hand-off list for the request: "DestFormat=TARGET" ("NA" without a target), then one
// path a line, every line ended by CR LF.
std::string HandOffListText(const TMenuRequest& request);
