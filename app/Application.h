#pragma once
// The program's application object: one place where errors that no handler caught are
// shown, the application title (the text the desktop shows for the running program), and
// the end of the program, which may be asked for before the message loop has started.
#include <QApplication>
#include <string>

#include "ui/ProgramShell.h"

class TApplication : public QApplication, public TProgramShell {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  void ShowMessage(const std::string& text) override;
  void ShowCaptionedMessage(const std::string& caption, const std::string& text) override;
  void ShowError(const std::string& text) override;

  const std::string& Title() const override { return title_; }
  // Sets the title the desktop shows for the running program; window captions stay as
  // they are (the conversion window shows it while it is in the background).
  void SetTitle(const std::string& title) override;

  bool Unattended() const override;
  void Terminate() override;
  bool Terminated() const override { return terminated_; }

 private:
  std::string title_;
  bool terminated_ = false;
};
