#pragma once
// Thunar keeps every custom action of the user in one file, "uca.xml". Ours are merged into
// it as whole <action> elements marked by a unique id that starts with "sonivert-2003-";
// the user's own actions and everything else in the file stay byte for byte as they were.
#include <optional>
#include <string>
#include <string_view>

// The file Thunar's actions file starts as when we are the first to write it.
std::string NewThunarActionsFile();
// The text with our actions (as made by ThunarActionElements) in place of any of ours it held;
// nothing when the text is no actions file we understand (then it is left alone).
std::optional<std::string> MergeThunarActions(std::string_view text, std::string_view ours);
// The text without any of our actions; nothing when it is no actions file we understand.
std::optional<std::string> WithoutThunarActions(std::string_view text);
