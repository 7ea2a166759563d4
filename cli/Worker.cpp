/*
 * Holds both sides of the worker's arguments and the worker's own loop. WorkerArguments and
 * ParseWorkerArguments turn a TWorkerBatch into five words and back, carrying the quality settings
 * as lowercase hex of their encoded bytes. RunWorker reads NUL-ended paths from stdin and converts
 * each one with a fresh TBatchDriver, whose TWorkerView turns each change in progress into a
 * report line on stdout.
 */
#include "cli/Worker.h"

#include <unistd.h>

#include <cerrno>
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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the parent is gone; the conversion still ends cleanly
    done += static_cast<std::size_t>(n);
  }
}

class TWorkerView : public TCommandLineView {
 public:
  void SetCurrentProgress(int position, const std::string&) override {
    // Only a changed percentage is reported; last_ starts at -1, so the first value, even 0, goes
    // out.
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
    // Only digits and lowercase letters are accepted, as HexOf writes them; 'A' gives -1 and fails
    // the parse.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = nibble(hex[2 * i]), low = nibble(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // Two digits make one byte: "3f" gives 3 << 4 | 15 = 63.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  settings = DecodeQualitySettings(bytes);
  return true;
}

// One source, as the batch converts a list row: a fresh engine, so nothing carries over.
void ConvertSource(const TWorkerBatch& batch, const std::string& source) {
  TWorkerView view;
  TBatchDriver driver(view, ProgramFolder());
  driver.Settings = batch.Settings;
  // With this off, an aborted result is not committed but removed.
  driver.KeepAbortedResults = false;
  if (!batch.OutFolder.empty())
    driver.DestFolder = batch.OutFolder.back() == '/' ? batch.OutFolder : batch.OutFolder + "/";
  TAInfo info;
  InspectSource(source, info);
  try {
    // The source list here holds only this source, so the overwrite check can refuse only a result
    // that would overwrite its own source.
    if (driver.ConvertItem(batch.Target, info, batch.Replace, TBatchSources({info.Path}))) {
      // "notdeleted" goes out before "converted", because "converted" ends the job in the parent
      // and later lines for it would be ignored.
      if (!driver.NotDeleted().empty()) Report("notdeleted", driver.NotDeleted().back().Reason);
      Report("converted");
    } else if (!driver.Unconverted().empty()) {
      Report("unconverted", driver.Unconverted().back().Reason);
    } else {
      Report("stopped");
    }
  } catch (const std::exception& error) {
    Report("error", error.what());
  }
}

// The next source path from standard input; false at its end or when interrupted.
bool NextSource(std::string& source) {
  source.clear();
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    // EINTR restarts the read unless an interrupt caused it, which ends the loop as if the input
    // had ended.
    if (n < 0 && errno == EINTR && !InterruptRequested()) continue;
    if (n <= 0) return false;
    if (c == '\0') return true;
    source += c;
  }
}

}  // namespace

std::vector<std::string> WorkerArguments(const TWorkerBatch& batch) {
  // The + 1 skips the first character of ExtensionOf's text.
  return {WorkerSwitch, ExtensionOf(batch.Target) + 1, HexOf(batch.Settings), batch.OutFolder,
          batch.Replace ? "replace" : "keep"};
}

bool ParseWorkerArguments(const std::vector<std::string>& words, TWorkerBatch& batch) {
  if (words.size() != 5 || words[0] != WorkerSwitch) return false;
  batch.Target = TargetNamed(words[1]);
  batch.OutFolder = words[3];
  // Target and folder are filled even when the words fail, so batch is meaningful only when this
  // returns true.
  batch.Replace = words[4] == "replace";
  return batch.Target != TAudioFormat::Unknown && SettingsOfHex(words[2], batch.Settings) &&
         (batch.Replace || words[4] == "keep");
}

int RunWorker(const TWorkerBatch& batch) {
  CatchInterrupts();
  for (std::string source; !InterruptRequested() && NextSource(source);)
    ConvertSource(batch, source);
  return 0;
}
