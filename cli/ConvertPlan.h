#pragma once
// What one convert command will do with each source, decided before any file is written.
#include <string>
#include <vector>

#include "cli/SourceList.h"
#include "core/AudioFormat.h"

class TBatchDriver;

struct TPlannedItem {
  std::string Source;
  std::string Dest;      // the result's name
  std::string Refusal;   // why it will not be converted; empty when it will be
  bool Skipped = false;  // already in the target format: left alone, which is no failure
  double Seconds = 0;    // playing time; weighs the overall progress
};

// Results are named by the batch's own rule (naming's DestFolder set as the batch will run).
// A source is refused when it is missing or of no known kind, when its result would
// overwrite another source, or when an earlier source's result has the same name.
std::vector<TPlannedItem> PlanBatch(const std::vector<TSourceEntry>& sources, TAudioFormat target,
                                    const TBatchDriver& naming);
