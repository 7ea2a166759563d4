#pragma once
// Sources converted in a process of their own, so that several convert at once without
// sharing any of the engine's program-wide state (the abort flag, the running coder, the
// audio layer's tables). The parent starts "sonivert-cli --worker ..." with the batch's
// settings and hands it one source path at a time on its standard input, each ended by a
// NUL byte (a file name may hold a line break); it closes the input when there is no more.
// The worker reports on its standard output, one line each:
//   progress N           the current file's percentage, each time it changes
//   notdeleted REASON    the result is complete, but with replace the source stays
//   converted            the result is complete (and, with replace, the source deleted)
//   unconverted REASON   no result; the reason says why
//   stopped              interrupted; no result is left
//   error TEXT           an error that stops the whole batch, as it stops the window's
// Each source ends with exactly one of the last four.
#include <string>
#include <vector>

#include "core/AudioFormat.h"
#include "core/QualitySettings.h"

inline constexpr const char* WorkerSwitch = "--worker";

struct TWorkerBatch {
  TAudioFormat Target = TAudioFormat::Unknown;
  TQualitySettings Settings;
  std::string OutFolder;  // empty: beside the source
  bool Replace = false;
};

// The words after the program name that start a worker for the batch, and back.
std::vector<std::string> WorkerArguments(const TWorkerBatch& batch);
// False when the words are no worker's.
bool ParseWorkerArguments(const std::vector<std::string>& words, TWorkerBatch& batch);

// Converts the sources it is handed until its input ends or it is interrupted; returns the
// exit code.
int RunWorker(const TWorkerBatch& batch);
