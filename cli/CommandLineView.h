#pragma once
// A batch view without a window: it shows nothing, and between chunks it turns Ctrl-C into
// the batch's own Abort, which stops the running writer (or MP3 coder) after its chunk.
#include "convert/ConvertView.h"

class TCommandLineView : public TConvertView {
 public:
  void SetCurrentFileText(const std::string&) override {}
  void SetFileCounterText(const std::string&) override {}
  void SetCurrentProgress(int, const std::string&) override {}
  void SetOverallProgress(int, const std::string&) override {}
  void SetApplicationTitle(const std::string&) override {}
  void ProcessMessages() override;
  void ShowMessage(const std::string&) override {}
  void HideAndTerminate() override {}
};
