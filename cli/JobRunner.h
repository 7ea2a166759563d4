#pragma once
// Converts the sources of one batch in at most N worker processes at once, in order, and
// gathers what each reports. A worker converts one source after another, so a process starts
// once per worker, not once per file. Ctrl-C starts no further source and asks the running
// ones to stop.
#include <cstddef>
#include <string>
#include <vector>

#include "cli/Worker.h"

struct TJobOutcome {
  enum class TState { NotStarted, Converted, NotConverted, Stopped };
  TState State = TState::NotStarted;
  std::string Reason;      // NotConverted, Stopped, NotStarted: why
  std::string NotDeleted;  // Converted with replace: why the source is still there
};

class TJobObserver {
 public:
  virtual ~TJobObserver() = default;
  virtual void JobStarted(std::size_t index) = 0;
  virtual void JobProgress(std::size_t index, int percent) = 0;
  virtual void JobFinished(std::size_t index, const TJobOutcome& outcome) = 0;
  // About ten times a second while jobs run: time passes for the display.
  virtual void Tick() = 0;
};

// An error that stops the batch (such as a missing encoder module) lets the running jobs end
// and starts no further one, as the window's batch stops at such an error.
// sources[i] is job i; dests[i] its result's name, so that what a worker that died mid-file
// left for it is removed.
std::vector<TJobOutcome> RunJobs(const TWorkerBatch& batch, const std::vector<std::string>& sources,
                                 const std::vector<std::string>& dests, int parallel,
                                 TJobObserver& observer);
