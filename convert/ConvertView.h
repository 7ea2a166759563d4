#pragma once
// What a conversion batch shows and asks of the window that hosts it. The conversion
// window implements it; tests and command-line runs supply their own.
#include <string>

class TConvertView {
 public:
  virtual ~TConvertView() = default;
  virtual void SetCurrentFileText(const std::string& text) = 0;  // the destination shown
  virtual void SetFileCounterText(const std::string& text) = 0;  // "File 1 of 2."
  virtual void SetCurrentProgress(int position, const std::string& caption) = 0;
  virtual void SetOverallProgress(int position, const std::string& caption) = 0;
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // Lets pending user input (Background, Abort, the close box) run between chunks.
  virtual void ProcessMessages() = 0;
  // A modal message with the program's caption, an information icon and OK.
  virtual void ShowMessage(const std::string& text) = 0;
  // The batch is over: hide the window and end the program.
  virtual void HideAndTerminate() = 0;
};
