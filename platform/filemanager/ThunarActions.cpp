/*
 * Edits Thunar's actions file as plain text, with no XML parser. Each <action>…</action> span
 * holding our id mark is cut out, and its trailing line break goes with it. MergeThunarActions
 * then inserts the new elements just before the last </actions>, so every byte outside our
 * elements is kept.
 */
#include "platform/filemanager/ThunarActions.h"

namespace {

constexpr std::string_view OurIdMark = "<unique-id>sonivert-2003-";
constexpr std::string_view ActionsEnd = "</actions>";

}  // namespace

std::string NewThunarActionsFile() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
}

std::optional<std::string> WithoutThunarActions(std::string_view text) {
  // Without both tags the text is refused, so the caller leaves the file alone.
  if (text.find("<actions>") == std::string_view::npos ||
      text.rfind(ActionsEnd) == std::string_view::npos)
    return std::nullopt;
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = text.find("<action>", from);
    if (start == std::string_view::npos) break;
    const std::size_t close = text.find("</action>", start);
    // An unclosed <action> refuses the file rather than cutting everything up to its end.
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t end = close + std::string_view("</action>").size();
    const std::string_view element = text.substr(start, end - start);
    out.append(text.substr(from, start - from));
    // An element counts as ours if the mark appears anywhere inside it.
    if (element.find(OurIdMark) == std::string_view::npos) {
      out.append(element);
    } else if (end < text.size() && text[end] == '\n') {
      ++end;  // ours always end with their own line break
    }
    from = end;
  }
  out.append(text.substr(from));
  return out;
}

std::optional<std::string> MergeThunarActions(std::string_view text, std::string_view ours) {
  std::optional<std::string> merged = WithoutThunarActions(text);
  if (!merged) return std::nullopt;
  // The mark is placed before the closing tag, so "<actions>\n</actions>\n" becomes "<actions>\n"
  // + ours + "</actions>\n".
  merged->insert(merged->rfind(ActionsEnd), ours);
  return merged;
}
