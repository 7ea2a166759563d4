#pragma once
// What a convert command shows while it runs. On a terminal: one line per running file with
// its percentage and an overall bar with the time left, redrawn in place, and one lasting
// line per finished file above them. Elsewhere (a pipe, a log file): one plain line per
// finished file. Quiet: only the files that were not converted, on standard error.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ConvertPlan.h"
#include "cli/JobRunner.h"

class TBatchDisplay : public TJobObserver {
 public:
  enum class TMode { Terminal, Plain, Quiet };
  // The mode for standard output: Terminal when it is one that understands cursor moves.
  static TMode ModeFor(bool quiet);

  // jobs[i] is the plan index of job i.
  TBatchDisplay(TMode mode, const std::vector<TPlannedItem>& plan, std::vector<std::size_t> jobs);

  // A source the plan refused (or skipped); shown at once.
  void Refused(const TPlannedItem& item);
  void JobStarted(std::size_t index) override;
  void JobProgress(std::size_t index, int percent) override;
  void JobFinished(std::size_t index, const TJobOutcome& outcome) override;
  void Tick() override;
  // Clears the live lines; on a terminal, where the lines of failed files may have scrolled
  // away, names them again with their reasons. The last call.
  void Close();

 private:
  void Lasting(std::FILE* stream, const std::string& line);
  void Redraw(bool force);
  void Erase();
  std::string OverallLine() const;
  double Weight(std::size_t job) const;

  TMode mode_;
  std::vector<std::string> failures_;  // "SOURCE: REASON" of every file not converted
  const std::vector<TPlannedItem>& plan_;
  std::vector<std::size_t> jobs_;
  std::vector<int> percent_;  // per job; -1 not started
  std::vector<bool> done_;
  std::vector<std::size_t> running_;
  double mean_seconds_ = 1;
  double total_weight_ = 0;
  std::size_t finished_ = 0;
  int live_lines_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_draw_{};
};
