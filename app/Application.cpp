#include "app/Application.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>
#include <exception>

#include "app/Messages.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Until a start mode sets it, the title is the program file's name without extension.
  title_ = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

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

void TApplication::ShowError(const std::string& text) { ShowErrorMessage(title_, text); }

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  for (QWidget* window : topLevelWidgets()) window->setWindowIconText(QString::fromStdString(title));
}

void TApplication::Terminate() {
  terminated_ = true;
  quit();
}
