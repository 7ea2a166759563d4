/*
 * Runs the convert command: it checks the output folder, plans destinations with a TBatchDriver
 * used only for naming, then runs the accepted items as parallel jobs while a TBatchDisplay
 * reports them. Refused items are shown before any job starts. The exit code is ExitAllDone only
 * when every planned item was converted or skipped, no source was left undeleted, and no interrupt
 * came.
 */
#include "cli/ConvertCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli/BatchDisplay.h"
#include "cli/CommandLineView.h"
#include "cli/ConvertPlan.h"
#include "cli/Interrupt.h"
#include "cli/JobRunner.h"
#include "cli/SourceList.h"
#include "convert/BatchDriver.h"
#include "core/Paths.h"
#include "core/QualityLevels.h"

namespace {

// The settings of the batch: the settings file of the program folder, as the window reads
// it (the defaults when it is missing or short), unless a level is given; --vbr turns VBR on.
TQualitySettings BatchSettings(const TConvertOptions& options) {
  TQualitySettings settings;
  if (options.Level) {
    ApplyQualityLevel(settings, *options.Level);
  } else if (!ReadQualitySettings(ProgramFolder() + SettingsFileName, settings)) {
    settings = TQualitySettings{};
  }
  // --vbr applies on top of either the given level or the settings file.
  if (options.VBR) settings.VBR = 1;
  return settings;
}

int Processors() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it cannot tell; then one job is used.
  return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace

int RunConvert(const TConvertOptions& options) {
  std::error_code error;
  // With the error_code form, a path that cannot be examined counts as no folder instead of
  // throwing.
  if (!options.OutFolder.empty() && !std::filesystem::is_directory(options.OutFolder, error))
    throw EUsage("option --out names no folder: " + options.OutFolder);
  TCommandLineView naming_view;
  TBatchDriver naming(naming_view, ProgramFolder());
  if (!options.OutFolder.empty())
    naming.DestFolder =
        options.OutFolder.back() == '/' ? options.OutFolder : options.OutFolder + "/";

  const std::vector<TPlannedItem> plan =
      PlanBatch(CollectSources(options.Inputs), options.Target, naming);
  // From here on Ctrl-C stops cleanly; before, it ends the program, which has written nothing.
  CatchInterrupts();
  // The batch gets the folder exactly as typed; only the naming driver gets the added slash.
  const TWorkerBatch batch{options.Target, BatchSettings(options), options.OutFolder,
                           options.Replace};
  std::vector<std::string> sources, dests;
  std::vector<std::size_t> job_items;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    // Refused items, skipped ones included, get no job; job_items maps job i back to its plan
    // index for the display.
    if (!plan[i].Refusal.empty()) continue;
    sources.push_back(plan[i].Source);
    dests.push_back(plan[i].Dest);
    job_items.push_back(i);
  }

  TBatchDisplay display(TBatchDisplay::ModeFor(options.Quiet), plan, job_items);
  // An empty plan never counts as all done.
  bool all_done = !plan.empty();
  for (const TPlannedItem& item : plan) {
    if (item.Refusal.empty()) continue;
    display.Refused(item);
    // A skipped item keeps the run all done, but any other refusal does not.
    all_done = all_done && item.Skipped;
  }
  const int parallel = std::clamp(options.Jobs > 0 ? options.Jobs : Processors(), 1,
                                  std::max<int>(1, static_cast<int>(sources.size())));
  const std::vector<TJobOutcome> outcomes = RunJobs(batch, sources, dests, parallel, display);
  display.Close();

  std::size_t converted = 0, not_started = 0;
  for (const TJobOutcome& outcome : outcomes) {
    converted += outcome.State == TJobOutcome::TState::Converted;
    not_started += outcome.State == TJobOutcome::TState::NotStarted;
    all_done =
        all_done && outcome.State == TJobOutcome::TState::Converted && outcome.NotDeleted.empty();
  }
  std::FILE* summary = options.Quiet ? stderr : stdout;
  if (plan.empty()) {
    std::fprintf(stderr, "sonivert-cli: no WAV, MP3, WMA or OGG files found\n");
  } else if (!options.Quiet || !all_done) {
    const std::size_t skipped =
        std::count_if(plan.begin(), plan.end(), [](const TPlannedItem& i) { return i.Skipped; });
    // The not-converted count covers every planned item that was neither converted nor skipped,
    // refusals and failures alike.
    std::fprintf(summary, "%zu converted, %zu not converted", converted,
                 plan.size() - converted - skipped);
    if (skipped > 0) std::fprintf(summary, ", %zu skipped", skipped);
    if (not_started > 0) std::fprintf(summary, " (%zu not started)", not_started);
    std::fprintf(summary, "%s\n", InterruptRequested() ? "; interrupted." : ".");
  }
  // An interrupt gives ExitSomeNotDone even when every started job finished.
  return all_done && !InterruptRequested() ? ExitAllDone : ExitSomeNotDone;
}
