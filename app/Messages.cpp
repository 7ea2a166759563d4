/*
 * Shows a second set of message boxes: information boxes captioned ProgramCaption and critical
 * boxes with a given caption, each unattended when SONIVERT_MESSAGE_TIMEOUT is set.
 */
#include "app/Messages.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

void RunBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  // The variable only has to be present for the box to run unattended; its number, read by atoi,
  // is the seconds before the box accepts itself.
  if (const char* timeout = std::getenv("SONIVERT_MESSAGE_TIMEOUT")) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    QTimer::singleShot(std::atoi(timeout) * 1000, &box, &QMessageBox::accept);
  }
  box.exec();
}

}  // namespace

void ShowMessage(const std::string& text) { RunBox(QMessageBox::Information, ProgramCaption, text); }

void ShowErrorMessage(const std::string& caption, const std::string& text) {
  RunBox(QMessageBox::Critical, caption, text);
}
