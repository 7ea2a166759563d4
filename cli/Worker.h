#pragma once
// One source converted in a process of its own, so that several convert at once without
// sharing any of the engine's program-wide state (the abort flag, the running coder, the
// audio layer's tables). The parent starts "sonivert-cli --worker ..." per source and reads
// its report lines from the worker's standard output:
//   progress N           the current file's percentage, each time it changes
//   converted            the result is complete (and, with replace, the source deleted)
//   notdeleted REASON    after "converted": the source could not be deleted
//   unconverted REASON   no result; the reason says why
//   stopped              interrupted; no result is left
//   error TEXT           an error that stops the whole batch, as it stops the window's
#include <string>
#include <vector>

#include "core/AudioFormat.h"
#include "core/QualitySettings.h"

inline constexpr const char* WorkerSwitch = "--worker";

struct TWorkerJob {
  TAudioFormat Target = TAudioFormat::Unknown;
  TQualitySettings Settings;
  std::string OutFolder;  // empty: beside the source
  bool Replace = false;
  std::string Source;
};

// The words after the program name that start a worker for the job, and back.
std::vector<std::string> WorkerArguments(const TWorkerJob& job);
// False when the words are no worker's.
bool ParseWorkerArguments(const std::vector<std::string>& words, TWorkerJob& job);

// Converts the job's source, writing the report lines to standard output; returns the exit code.
int RunWorker(const TWorkerJob& job);
