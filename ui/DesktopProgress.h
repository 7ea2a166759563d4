#pragma once
// The batch's progress as the desktop shows it outside the window: the launcher-entry
// signal (com.canonical.Unity.LauncherEntry), which docks and task managers turn into a
// progress bar on the program's icon, and a desktop notification when the batch ends
// unseen. Without a session bus (a bare console, the tests' offscreen runs) it does nothing.
#include <string>

class TDesktopProgress {
 public:
  TDesktopProgress();
  ~TDesktopProgress();
  TDesktopProgress(const TDesktopProgress&) = delete;
  TDesktopProgress& operator=(const TDesktopProgress&) = delete;

  // Overall progress in percent; only a changed value is sent.
  void Show(int percent);
  // The batch is over: the bar is shown full, then taken away; with tell_user the desktop
  // also shows a notification with the text.
  void Finish(bool tell_user, const std::string& text);

 private:
  void Send(double progress, bool visible);

  bool connected_ = false;
  int shown_ = -1;
  bool visible_ = false;
};
