/*
 * Decides, before any file is written, what the convert command will do with each source.
 * PlanBatch first gathers the usable paths into a TBatchSources, so that a result name can be
 * checked against every source of the batch. It then walks the sources in order and inspects each
 * convertible one to learn its playing time and its result name. A map from normalized result name
 * to its source lets a later source whose result collides be refused, while the first one keeps
 * the name.
 */
#include "cli/ConvertPlan.h"

#include <filesystem>
#include <map>

#include "cli/CliOptions.h"
#include "convert/BatchDriver.h"
#include "convert/BatchSources.h"
#include "readers/InspectSource.h"

std::vector<TPlannedItem> PlanBatch(const std::vector<TSourceEntry>& sources, TAudioFormat target,
                                    const TBatchDriver& naming) {
  std::vector<std::string> paths;
  for (const TSourceEntry& source : sources)
    if (source.Problem.empty()) paths.push_back(source.Path);
  const TBatchSources batch(paths);
  std::map<std::string, std::string> results;  // result name -> its source
  std::vector<TPlannedItem> plan;
  for (const TSourceEntry& source : sources) {
    TPlannedItem item{source.Path, "", source.Problem};
    const TAudioFormat kind = AudioFormatOf(source.Path);
    if (!item.Refusal.empty()) {
      // missing or unreadable: nothing more to learn
    } else if (kind == TAudioFormat::Unknown) {
      item.Refusal = "It is not a WAV, MP3, WMA or OGG file.";
    } else if (kind == target) {
      item.Refusal = std::string("It is a ") + FormatName(kind) + " file already.";
      item.Skipped = true;
    } else {
      TAInfo info;
      InspectSource(source.Path, info);
      // Duration is multiplied by 60 to fill Seconds, so a Duration of 2.5 gives 150.
      item.Seconds = double(info.Duration) * 60.0;
      item.Dest = naming.DestinationName(info, ExtensionOf(target));
      // The key is lexically normalized so that "out//a.mp3" and "out/a.mp3" count as one name;
      // the messages still show Dest as it was built.
      const std::string key = std::filesystem::path(item.Dest).lexically_normal().string();
      if (batch.Holds(item.Dest)) {
        item.Refusal = "Its result would overwrite " + item.Dest + ", a source of this batch.";
      } else if (const auto earlier = results.find(key); earlier != results.end()) {
        item.Refusal = "Its result would have the same name as the result of " + earlier->second +
                       ": " + item.Dest + ".";
      } else {
        results.emplace(key, source.Path);
      }
    }
    plan.push_back(std::move(item));
  }
  return plan;
}
