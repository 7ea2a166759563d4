#include "app/Application.h"

#include <QFileInfo>
#include <exception>

#include "app/MessageBoxes.h"
#include "platform/filemanager/MenuActions.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Until a start mode sets it, the title is the program file's name without extension.
  title_ = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
  // The desktop matches the windows to the installed entry (its icon, the dock's progress).
  setDesktopFileName(QString::fromLatin1(ApplicationId));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("An unknown error occurred.");
  }
  return false;
}

void TApplication::ShowMessage(const std::string& text) {
  ShowInformationBox(ProgramCaption, text);
}

void TApplication::ShowCaptionedMessage(const std::string& caption, const std::string& text) {
  ShowInformationBox(caption, text);
}

void TApplication::ShowError(const std::string& text) { ShowErrorBox(title_, text); }

void TApplication::SetTitle(const std::string& title) { title_ = title; }

bool TApplication::Unattended() const { return ::Unattended(); }

void TApplication::Terminate() {
  terminated_ = true;
  quit();
}
