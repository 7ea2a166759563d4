#pragma once
// Small helpers of the unit tests: a temporary folder and whole-file reads and writes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "convert/ConvertView.h"

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonivert-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names of the entries of a folder, sorted (temporary results left behind show here).
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs a peer tool through the shell; true when it succeeded.
inline bool RunTool(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// A 440 Hz tone made by sox at path; format holds sox's output options ("-r 8000 -c 1 -b 16").
inline bool MakeTone(const std::string& path, const std::string& format, double seconds = 1.0) {
  return RunTool("sox -n " + format + " " + path + " synth " + std::to_string(seconds) +
                 " sine 440 vol 0.5");
}

// A view that keeps only the last percentage and the messages, and runs on_chunk between
// chunks.
struct TQuietView : TConvertView {
  int last_percent = -1;
  std::vector<std::string> messages;
  std::function<void()> on_chunk;
  void SetCurrentFileText(const std::string&) override {}
  void SetFileCounterText(const std::string&) override {}
  void SetCurrentProgress(int p, const std::string&) override { last_percent = p; }
  void SetOverallProgress(int, const std::string&) override {}
  void SetApplicationTitle(const std::string&) override {}
  void ProcessMessages() override {
    if (on_chunk) on_chunk();
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void HideAndTerminate() override {}
};
