#pragma once
// A program shell for window tests: message boxes are recorded instead of shown, and the
// end of the program is only noted, so one test binary can watch many ways out.
#include <QStringList>
#include <string>

#include "ui/ProgramShell.h"

class TRecordingShell : public TProgramShell {
 public:
  QStringList Messages;  // information boxes, in order; errors carry "error: " in front

  void ShowMessage(const std::string& text) override { Messages << QString::fromStdString(text); }
  void ShowCaptionedMessage(const std::string& caption, const std::string& text) override {
    Messages << QString::fromStdString(caption) + ": " + QString::fromStdString(text);
  }
  void ShowError(const std::string& text) override {
    Messages << "error: " + QString::fromStdString(text);
  }
  const std::string& Title() const override { return title_; }
  void SetTitle(const std::string& title) override { title_ = title; }
  bool Unattended() const override { return false; }
  void Terminate() override { terminated_ = true; }
  bool Terminated() const override { return terminated_; }

  void Reset() {
    Messages.clear();
    terminated_ = false;
  }

 private:
  std::string title_;
  bool terminated_ = false;
};
