#pragma once
// What every window asks of the running program: its message boxes, the application
// title (what the desktop shows for the running program) and the end of the program.
// The application object provides it; windows reach it through ProgramShell(), so they
// never depend on the entry.
#include <string>

inline constexpr const char* ProgramCaption = "Sonivert 2003";

class TProgramShell {
 public:
  // Modal box with the caption "Sonivert 2003", an information icon and OK.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same box with another caption and no owner window.
  virtual void ShowCaptionedMessage(const std::string& caption, const std::string& text) = 0;
  // The standard error box: the error's text, a critical icon, the title as caption.
  virtual void ShowError(const std::string& text) = 0;

  virtual const std::string& Title() const = 0;
  virtual void SetTitle(const std::string& title) = 0;

  // Unattended use: message boxes close themselves, so nobody is there to end the program.
  virtual bool Unattended() const = 0;

  // Ends the program: at once when the message loop runs, else before it starts.
  virtual void Terminate() = 0;
  virtual bool Terminated() const = 0;

 protected:
  TProgramShell();
  ~TProgramShell();
};

// The running program's shell; there is exactly one while the application object lives.
TProgramShell& ProgramShell();
