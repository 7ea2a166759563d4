/*
 * Parses the words after convert or info into option records. Convert words are read in one pass.
 * An operand is a word not starting with '-', the single "-", an empty word, or anything after
 * "--". Long options may carry their value after "=", or take the next word. Every bad option, bad
 * value or missing requirement throws EUsage with a message naming it.
 */
#include "cli/CliOptions.h"

#include <charconv>

#include "core/QualityLevels.h"
#include "core/Text.h"

namespace {

// Splits "--name=value" into its two parts; a word without "=" has no inline value.
struct TWord {
  std::string Name;
  std::optional<std::string> Inline;
};

TWord Split(const std::string& word) {
  const std::size_t equals = word.find('=');
  // Only words starting with "--" are split: "--to=mp3" gives "--to" and "mp3", "--to=" gives an
  // empty inline value, and "-t=mp3" stays whole and is reported as unknown.
  if (word.rfind("--", 0) != 0 || equals == std::string::npos) return {word, std::nullopt};
  return {word.substr(0, equals), word.substr(equals + 1)};
}

// Reads words in order; options and their values first, then the remaining operands.
class TWordReader {
 public:
  explicit TWordReader(const std::vector<std::string>& words) : words_(words) {}
  bool AtEnd() const { return at_ >= words_.size(); }
  const std::string& Peek() const { return words_[at_]; }
  std::string Take() { return words_[at_++]; }
  // The value of option `name`: the inline one or the next word.
  std::string ValueOf(const TWord& word) {
    if (word.Inline) return *word.Inline;
    // Any next word is taken as the value, even one starting with '-', as in "--out -x".
    if (AtEnd()) throw EUsage("option " + word.Name + " needs a value");
    return Take();
  }

 private:
  const std::vector<std::string>& words_;
  std::size_t at_ = 0;
};

int WholeNumber(const std::string& option, const std::string& text, int lowest, int highest) {
  int value = 0;
  // from_chars rejects a leading '+' or spaces, and the end check rejects trailing text such as
  // "4x". A value too big for int, such as "99999999999", is also an error, so it fails before the
  // range test.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest)
    throw EUsage("option " + option + " takes a whole number from " + std::to_string(lowest) +
                 " to " + std::to_string(highest) + ", not '" + text + "'");
  return value;
}

void RefuseInline(const TWord& word) {
  // A flag given a value, as in "--vbr=yes", is refused rather than having the value ignored.
  if (word.Inline) throw EUsage("option " + word.Name + " takes no value");
}

}  // namespace

TAudioFormat TargetNamed(const std::string& name) {
  const std::string lower = LowerAscii(name);
  for (const TAudioFormat kind :
       {TAudioFormat::WAV, TAudioFormat::MP3, TAudioFormat::WMA, TAudioFormat::OGG})
    if (lower == ExtensionOf(kind) + 1) return kind;
  return TAudioFormat::Unknown;
}

TConvertOptions ParseConvertOptions(const std::vector<std::string>& words) {
  TConvertOptions options;
  TWordReader reader(words);
  bool operands_only = false;
  while (!reader.AtEnd()) {
    const std::string text = reader.Take();
    if (operands_only || text == "-" || text.empty() || text[0] != '-') {
      options.Inputs.push_back(text);
      continue;
    }
    const TWord word = Split(text);
    if (word.Name == "--") {
      operands_only = true;
    } else if (word.Name == "--to" || word.Name == "-t") {
      const std::string name = reader.ValueOf(word);
      options.Target = TargetNamed(name);
      if (options.Target == TAudioFormat::Unknown)
        throw EUsage("option --to takes wav, mp3, wma or ogg, not '" + name + "'");
    } else if (word.Name == "--level" || word.Name == "-l") {
      options.Level =
          WholeNumber("--level", reader.ValueOf(word), LowestQualityLevel, HighestQualityLevel);
    } else if (word.Name == "--jobs" || word.Name == "-j") {
      options.Jobs = WholeNumber("--jobs", reader.ValueOf(word), 1, 256);
    } else if (word.Name == "--out" || word.Name == "-o") {
      options.OutFolder = reader.ValueOf(word);
      // An empty inline value, as in "--out=", is refused here.
      if (options.OutFolder.empty()) throw EUsage("option --out needs a folder");
    } else if (word.Name == "--vbr") {
      RefuseInline(word);
      options.VBR = true;
    } else if (word.Name == "--replace") {
      RefuseInline(word);
      options.Replace = true;
    } else if (word.Name == "--quiet" || word.Name == "-q") {
      RefuseInline(word);
      options.Quiet = true;
    } else {
      // Combined short options such as "-qj4" are not split, so they are reported as unknown.
      throw EUsage("unknown option '" + text + "'");
    }
  }
  // These checks come after all the words, so options and operands may appear in any order.
  if (options.Target == TAudioFormat::Unknown) throw EUsage("convert needs --to wav|mp3|wma|ogg");
  if (options.Inputs.empty()) throw EUsage("convert needs at least one file or folder");
  return options;
}

TInfoOptions ParseInfoOptions(const std::vector<std::string>& words) {
  TInfoOptions options;
  bool operands_only = false;
  // Info words are never split at "=", so "--json=x" is reported as an unknown option.
  for (const std::string& word : words) {
    if (operands_only || word == "-" || word.empty() || word[0] != '-')
      options.Files.push_back(word);
    else if (word == "--")
      operands_only = true;
    else if (word == "--json")
      options.Json = true;
    else
      throw EUsage("unknown option '" + word + "'");
  }
  if (options.Files.empty()) throw EUsage("info needs at least one file");
  return options;
}
