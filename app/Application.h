#pragma once
// The program's application object: one place where errors that no handler caught are
// shown, the application title (the text the desktop shows for the running program), and
// the end of the program, which may be asked for before the message loop has started.
#include <QApplication>
#include <string>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows an error's text in the standard error box: critical icon, the title as caption.
  void ShowError(const std::string& text);

  const std::string& Title() const { return title_; }
  // Sets the title and shows it as the icon text of every top-level window, which is what
  // task bars and minimised windows display; window captions stay as they are.
  void SetTitle(const std::string& title);

  // Ends the program: at once when the message loop runs, else before it starts.
  void Terminate();
  bool Terminated() const { return terminated_; }

  static TApplication* Instance();

 private:
  std::string title_;
  bool terminated_ = false;
};
