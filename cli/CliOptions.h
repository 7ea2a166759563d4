#pragma once
// The command line of sonivert-cli: its words, checked, as the two commands' settings.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AudioFormat.h"

// A command line that names no valid command or option; the text says what is wrong.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TConvertOptions {
  TAudioFormat Target = TAudioFormat::Unknown;
  std::optional<int> Level;  // 0 to 10; none: the settings file of the program folder
  bool VBR = false;
  std::string OutFolder;  // empty: results beside their sources
  int Jobs = 0;           // 0: one per processor
  bool Replace = false;
  bool Quiet = false;
  std::vector<std::string> Inputs;  // files and folders
};

struct TInfoOptions {
  bool Json = false;
  std::vector<std::string> Files;
};

// The words after "convert" / "info"; raise EUsage.
TConvertOptions ParseConvertOptions(const std::vector<std::string>& words);
TInfoOptions ParseInfoOptions(const std::vector<std::string>& words);

// "wav", "mp3", "wma", "ogg" in any letter case; Unknown for anything else.
TAudioFormat TargetNamed(const std::string& name);
