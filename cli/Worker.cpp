#include "cli/Worker.h"

#include <unistd.h>

#include <exception>

#include "cli/CliOptions.h"
#include "cli/CommandLineView.h"
#include "cli/Interrupt.h"
#include "convert/BatchDriver.h"
#include "core/Paths.h"
#include "readers/InspectSource.h"

namespace {

// One whole report line; a line break inside a reason would split the report.
void Report(const std::string& word, std::string text = "") {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::string line = text.empty() ? word + "\n" : word + " " + text + "\n";
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) return;  // the parent is gone; the conversion still ends cleanly
    done += static_cast<std::size_t>(n);
  }
}

class TWorkerView : public TCommandLineView {
 public:
  void SetCurrentProgress(int position, const std::string&) override {
    if (position == last_) return;
    last_ = position;
    Report("progress", std::to_string(position));
  }

 private:
  int last_ = -1;
};

std::string HexOf(const TQualitySettings& settings) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : EncodeQualitySettings(settings)) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

bool SettingsOfHex(const std::string& hex, TQualitySettings& settings) {
  std::array<std::uint8_t, QualitySettingsSize> bytes{};
  if (hex.size() != 2 * bytes.size()) return false;
  auto nibble = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = nibble(hex[2 * i]), low = nibble(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  settings = DecodeQualitySettings(bytes);
  return true;
}

}  // namespace

std::vector<std::string> WorkerArguments(const TWorkerJob& job) {
  return {WorkerSwitch,  ExtensionOf(job.Target) + 1,      HexOf(job.Settings),
          job.OutFolder, job.Replace ? "replace" : "keep", job.Source};
}

bool ParseWorkerArguments(const std::vector<std::string>& words, TWorkerJob& job) {
  if (words.size() != 6 || words[0] != WorkerSwitch) return false;
  job.Target = TargetNamed(words[1]);
  job.OutFolder = words[3];
  job.Replace = words[4] == "replace";
  job.Source = words[5];
  return job.Target != TAudioFormat::Unknown && SettingsOfHex(words[2], job.Settings) &&
         (job.Replace || words[4] == "keep");
}

int RunWorker(const TWorkerJob& job) {
  CatchInterrupts();
  TWorkerView view;
  TBatchDriver driver(view, ProgramFolder());
  driver.Settings = job.Settings;
  driver.KeepAbortedResults = false;
  if (!job.OutFolder.empty())
    driver.DestFolder = job.OutFolder.back() == '/' ? job.OutFolder : job.OutFolder + "/";
  TAInfo info;
  InspectSource(job.Source, info);
  try {
    if (driver.ConvertItem(job.Target, info, job.Replace, TBatchSources({info.Path}))) {
      Report("converted");
      if (!driver.NotDeleted().empty()) Report("notdeleted", driver.NotDeleted().back().Reason);
    } else if (!driver.Unconverted().empty()) {
      Report("unconverted", driver.Unconverted().back().Reason);
    } else {
      Report("stopped");
    }
  } catch (const std::exception& error) {
    Report("error", error.what());
  }
  return 0;
}
