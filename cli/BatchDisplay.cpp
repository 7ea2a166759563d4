/*
 * Draws batch progress for the convert command. The job runner reports each refused item, job
 * start, progress step and finish to a TBatchDisplay. On a terminal, the display keeps a block of
 * live lines at the bottom: one per running job plus an overall bar. Each lasting line first
 * erases that block, prints itself, then redraws the block at once. Close erases the block for
 * good and, on a terminal, lists the failures again. Overall progress is weighted by each file's
 * playing time.
 */
#include "cli/BatchDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Text.h"

namespace {

int TerminalWidth() {
  winsize size{};
  // A width of 20 columns or fewer, or no terminal size at all, falls back to 80 columns.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
  return 80;
}

// A live line must fit on one terminal row, or the redraw would leave its tail behind.
std::string Fit(const std::string& line, int width) {
  // The last column is left empty so the cursor does not wrap. For example, width 80 allows 79
  // characters, and a longer line becomes its first 76 plus "...".
  const std::size_t room = static_cast<std::size_t>(width - 1);
  if (Utf8Length(line) <= room) return line;
  return Utf8Prefix(line, room - 3) + "...";
}

std::string Clock(double seconds) {
  // Rounds to whole seconds: 3725.4 gives "1:02:05" and 65 gives "1:05"; a negative time shows as
  // "0:00".
  const long whole = std::lround(std::max(0.0, seconds));
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

TBatchDisplay::TMode TBatchDisplay::ModeFor(bool quiet) {
  if (quiet) return TMode::Quiet;
  const char* term = std::getenv("TERM");
  // An unset, empty or "dumb" TERM is treated as a terminal without cursor moves.
  const bool capable = term && *term && std::strcmp(term, "dumb") != 0;
  return ::isatty(STDOUT_FILENO) && capable ? TMode::Terminal : TMode::Plain;
}

TBatchDisplay::TBatchDisplay(TMode mode, const std::vector<TPlannedItem>& plan,
                             std::vector<std::size_t> jobs)
    : mode_(mode),
      plan_(plan),
      jobs_(std::move(jobs)),
      percent_(jobs_.size(), -1),
      done_(jobs_.size(), false) {
  // A file whose playing time is unknown weighs as much as an average one.
  double known = 0;
  std::size_t count = 0;
  for (const std::size_t item : jobs_)
    if (plan_[item].Seconds > 0) known += plan_[item].Seconds, ++count;
  if (count > 0) mean_seconds_ = known / double(count);
  for (std::size_t job = 0; job < jobs_.size(); ++job) total_weight_ += Weight(job);
}

double TBatchDisplay::Weight(std::size_t job) const {
  const double seconds = plan_[jobs_[job]].Seconds;
  return seconds > 0 ? seconds : mean_seconds_;
}

void TBatchDisplay::Lasting(std::FILE* stream, const std::string& line) {
  Erase();
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
  Redraw(true);
}

void TBatchDisplay::Refused(const TPlannedItem& item) {
  if (item.Skipped) {
    // Skipped items are shown in Terminal and Plain modes but are not counted among the failures.
    if (mode_ != TMode::Quiet) Lasting(stdout, "skipped: " + item.Source + ": " + item.Refusal);
    return;
  }
  failures_.push_back(item.Source + ": " + item.Refusal);
  // In Quiet mode, failures are the only output and they go to standard error.
  Lasting(mode_ == TMode::Quiet ? stderr : stdout, "not converted: " + failures_.back());
}

void TBatchDisplay::JobStarted(std::size_t index) {
  percent_[index] = 0;
  running_.push_back(index);
  Redraw(false);
}

void TBatchDisplay::JobProgress(std::size_t index, int percent) {
  percent_[index] = std::clamp(percent, 0, 100);
  Redraw(false);
}

void TBatchDisplay::JobFinished(std::size_t index, const TJobOutcome& outcome) {
  // The finished job leaves the live block, and the other running jobs keep their start order.
  running_.erase(std::remove(running_.begin(), running_.end(), index), running_.end());
  done_[index] = true;
  ++finished_;
  const TPlannedItem& item = plan_[jobs_[index]];
  if (outcome.State == TJobOutcome::TState::Converted) {
    percent_[index] = 100;
    if (mode_ != TMode::Quiet) Lasting(stdout, "converted: " + item.Source + " -> " + item.Dest);
    if (!outcome.NotDeleted.empty())
      Lasting(mode_ == TMode::Quiet ? stderr : stdout,
              "not deleted: " + item.Source + ": " + outcome.NotDeleted);
  } else {
    failures_.push_back(item.Source + ": " + outcome.Reason);
    Lasting(mode_ == TMode::Quiet ? stderr : stdout, "not converted: " + failures_.back());
  }
}

// Lets changes over time alone, such as the clock, show up; Redraw's 100 ms limit keeps frequent
// calls cheap.
void TBatchDisplay::Tick() { Redraw(false); }

void TBatchDisplay::Close() {
  Erase();
  // Plain and Quiet modes already printed each failure once as it happened, so only the terminal
  // lists them again.
  if (mode_ == TMode::Terminal && !failures_.empty()) {
    std::printf("Not converted:\n");
    for (const std::string& failure : failures_) std::printf("  %s\n", failure.c_str());
  }
  std::fflush(stdout);
}

void TBatchDisplay::Erase() {
  if (live_lines_ == 0) return;
  // Up to the first live line, then clear from there to the end of the screen.
  std::printf("\x1b[%dF\x1b[J", live_lines_);
  live_lines_ = 0;
}

std::string TBatchDisplay::OverallLine() const {
  double done = 0;
  for (std::size_t job = 0; job < jobs_.size(); ++job)
    if (done_[job] || percent_[job] > 0)
      done += Weight(job) * (done_[job] ? 1.0 : percent_[job] / 100.0);
  const double fraction = total_weight_ > 0 ? std::min(1.0, done / total_weight_) : 0;
  constexpr int BarWidth = 24;
  // Cells are truncated, so a fraction of 0.5 fills 12 of 24 and the bar is full only at 1.0.
  const int filled = static_cast<int>(fraction * BarWidth);
  std::string line = "[" + std::string(filled, '#') + std::string(BarWidth - filled, '-') + "] ";
  char figures[96];
  std::snprintf(figures, sizeof figures, "%3d%%  %zu of %zu files", int(fraction * 100), finished_,
                jobs_.size());
  line += figures;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  line += "  " + Clock(elapsed);
  // The time left assumes the rest runs at the rate so far: 60 s elapsed at 25% gives 180 s left.
  // Below 1%, or within the first second, no estimate is shown.
  if (fraction > 0.01 && elapsed > 1)
    line += ", " + Clock(elapsed * (1 - fraction) / fraction) + " left";
  return line;
}

void TBatchDisplay::Redraw(bool force) {
  if (mode_ != TMode::Terminal || jobs_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  // Progress redraws at most every 100 ms; forced redraws come after a lasting line has erased the
  // block, so they must run at once.
  if (!force && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  const int width = TerminalWidth();
  Erase();
  for (const std::size_t job : running_) {
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d%%  ", percent_[job]);
    std::printf("%s\n", Fit(percent + plan_[jobs_[job]].Source, width).c_str());
    ++live_lines_;
  }
  std::printf("%s\n", Fit(OverallLine(), width).c_str());
  ++live_lines_;
  std::fflush(stdout);
}
