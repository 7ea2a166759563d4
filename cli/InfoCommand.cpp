/*
 * Implements the info command. For each named file it checks that the file exists and is no
 * folder, inspects it, and prints its kind, playing time and six tag fields, either as one JSON
 * object per line or as an indented text block. The Fields table of member pointers drives both
 * printers, so both outputs list the same tags in the same order. A missing file or a folder is
 * reported on stderr and makes the result 1, while the remaining files are still printed.
 */
#include "cli/InfoCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/ConvertCommand.h"
#include "core/JsonText.h"
#include "readers/InspectSource.h"

namespace {

struct TField {
  const char* Name;
  const std::string TAInfo::*Text;
};

// Each entry pairs the printed name with a pointer to a TAInfo string member, read back as
// info.*field.Text.
constexpr TField Fields[] = {{"title", &TAInfo::Title}, {"artist", &TAInfo::Artist},
                             {"album", &TAInfo::Album}, {"year", &TAInfo::Year},
                             {"genre", &TAInfo::Genre}, {"comment", &TAInfo::Comment}};

void PrintJson(const std::string& path, TAudioFormat kind, const TAInfo& info) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", double(info.Duration) * 60.0);
  std::string line = "{\"path\": " + JsonQuoted(path) +
                     ", \"kind\": " + JsonQuoted(FormatName(kind)) + ", \"duration\": " + seconds;
  for (const TField& field : Fields)
    line += std::string(", \"") + field.Name + "\": " + JsonQuoted(info.*field.Text);
  std::printf("%s}\n", line.c_str());
}

// A tag may hold any characters; control characters could drive the terminal.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

void PrintText(const std::string& path, TAudioFormat kind, const TAInfo& info) {
  const double seconds = double(info.Duration) * 60.0;
  // Minutes are the whole part of seconds/60, and the remainder is padded to six characters: 125.5
  // s prints as 2:05.500 (125.500 s).
  std::printf("%s\n  kind:     %s\n  duration: %d:%06.3f (%.3f s)\n", Printable(path).c_str(),
              FormatName(kind), static_cast<int>(seconds / 60),
              seconds - 60 * static_cast<int>(seconds / 60), seconds);
  for (const TField& field : Fields)
    std::printf("  %-8s  %s\n", (std::string(field.Name) + ":").c_str(),
                Printable(info.*field.Text).c_str());
}

}  // namespace

int RunInfo(const TInfoOptions& options) {
  int code = ExitAllDone;
  for (const std::string& path : options.Files) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
      // stdout is flushed first so that, when both streams go to one terminal, the error appears
      // after the lines already printed.
      std::fflush(stdout);
      std::fprintf(stderr, "sonivert-cli: %s: %s\n", path.c_str(),
                   std::filesystem::is_directory(status) ? "is a folder" : "no such file");
      code = ExitSomeNotDone;
      continue;
    }
    TAInfo info;
    InspectSource(path, info);
    const TAudioFormat kind = AudioFormatOf(path);
    if (options.Json)
      PrintJson(path, kind, info);
    else
      PrintText(path, kind, info);
  }
  return code;
}
