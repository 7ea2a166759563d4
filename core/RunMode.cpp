/*
 * Maps the first argument to a run mode: "C" gives Convert, while "convert" or an empty argument
 * gives Plain.
 */
#include "core/RunMode.h"

#include "core/Text.h"

TRunMode RunModeOf(std::string_view first_argument) {
  const std::string mode = LowerAscii(first_argument);
  if (mode == "c") return TRunMode::Convert;
  if (mode == "a") return TRunMode::Add;
  if (mode == "o") return TRunMode::Options;
  if (mode == "r") return TRunMode::CDTracks;
  return TRunMode::Plain;
}
