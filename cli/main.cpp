// sonivert-cli: the conversion engine of Sonivert 2003 from a terminal, a script or a machine
// without a desktop.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/ConvertCommand.h"
#include "cli/InfoCommand.h"
#include "cli/Worker.h"

namespace {

constexpr const char* Version = "1.2";

// Printed unchanged for --help, -h and help; its exit-status lines match the values 0, 1 and 2 of
// the Exit constants.
constexpr const char* HelpText =
    R"(Usage: sonivert-cli convert --to FORMAT [OPTION]... FILE|FOLDER...
       sonivert-cli info [--json] FILE...
       sonivert-cli --help | --version

Converts audio files with the engine of Sonivert 2003, without a window.

convert: converts every FILE, and every WAV, MP3, WMA and OGG file in each FOLDER
and its subfolders, into FORMAT. Each result is named after its source with the
new extension, beside the source unless --out is given. Tags travel with the audio.
  -t, --to FORMAT    wav, mp3, wma or ogg (required)
  -l, --level N      quality level 0 to 10 (0 = default: MP3 and WMA 128 kbit/s,
                     OGG quality 0.4); without it, the level saved by the program's
                     options ("sv.cfg" in the program folder) is used
      --vbr          MP3 with a variable bitrate
  -o, --out FOLDER   write every result into FOLDER
  -j, --jobs N       convert N files at once (default: one per processor)
      --replace      delete each source once its result is complete
  -q, --quiet        show no progress; name only the files not converted (stderr)
Files already in FORMAT are skipped. Ctrl-C stops at once: results not yet
complete are removed, and no source is touched.

info: prints what the program reads from each FILE: kind, playing time, title,
artist, album, year, genre and comment.
      --json         one JSON object per file and line

Exit status: 0 every file converted (or listed), 1 some file not converted (or
missing), 2 a wrong command line.
)";

// Usage errors go to stderr with a pointer to the help, and the result is ExitUsage.
int UsageError(const std::string& text) {
  std::fprintf(stderr, "sonivert-cli: %s\nTry 'sonivert-cli --help'.\n", text.c_str());
  return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is dropped, so words holds only what follows the program name.
  const std::vector<std::string> words(argv + 1, argv + argc);
  TWorkerBatch batch;
  // The worker form is tested first and outside the try, so a worker start never reaches command
  // parsing; only exactly five words that begin with the worker switch match.
  if (ParseWorkerArguments(words, batch)) return RunWorker(batch);
  try {
    if (words.empty()) return UsageError("a command is needed: convert or info");
    const std::string& command = words[0];
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // The command is the first word; the remaining words go to that command's own parser.
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(HelpText, stdout);
      return ExitAllDone;
    }
    if (command == "--version") {
      std::printf("sonivert-cli (Sonivert 2003) %s\n", Version);
      return ExitAllDone;
    }
    if (command == "convert") return RunConvert(ParseConvertOptions(rest));
    if (command == "info") return RunInfo(ParseInfoOptions(rest));
    return UsageError("unknown command '" + command + "'");
  } catch (const EUsage& error) {
    return UsageError(error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sonivert-cli: %s\n", error.what());
    return ExitSomeNotDone;
  }
}
