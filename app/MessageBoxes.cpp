/*
 * Shows modal information and error boxes. When SONIVERT_MESSAGE_TIMEOUT is set, each box also
 * writes its caption and text to standard error and accepts itself after the timeout.
 */
#include "app/MessageBoxes.h"

#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void RunBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok);
  if (Unattended()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // The box is the timer's context object, so the accept is dropped if the box is destroyed
    // first.
    QTimer::singleShot(UnattendedMessageTimeout() * 1000, &box, &QMessageBox::accept);
  }
  box.exec();
}

}  // namespace

bool Unattended() { return std::getenv("SONIVERT_MESSAGE_TIMEOUT") != nullptr; }

int UnattendedMessageTimeout() {
  const char* timeout = std::getenv("SONIVERT_MESSAGE_TIMEOUT");
  // A negative or non-numeric value gives 0, so the box closes as soon as its event loop runs.
  return timeout ? std::max(std::atoi(timeout), 0) : 0;
}

void ShowInformationBox(const std::string& caption, const std::string& text) {
  RunBox(QMessageBox::Information, caption, text);
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  RunBox(QMessageBox::Critical, caption, text);
}
