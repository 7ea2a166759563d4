// The main window's tag command: the tag editor placed beside the window and loaded from
// the first selected row.
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "ui/AddFileDlg.h"
#include "ui/TagDlg.h"

namespace {
// Room kept between the tag editor and the screen's right edge when the main window moves.
constexpr int ScreenMargin = 20;
}  // namespace

void TFormDlg::BtnTagClick() {
  const std::vector<int> selected = LVFiles->SelectedRows();
  if (selected.empty()) return;
  PlaceTagWindow();
  FormTag->LoadRow(LVFiles->Row(selected.front()));
}

void TFormDlg::PlaceTagWindow() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int screen_width = screen ? screen->geometry().width() : 0;
  // Outer sizes and positions, frames included, as the desktop places windows.
  const QRect main = frameGeometry();
  const int editor_width = FormTag->frameGeometry().width();
  if (screen && screen_width < main.left() + main.width() + editor_width)
    move(screen_width - main.width() - editor_width - ScreenMargin, main.top());
  FormTag->move(frameGeometry().left() + frameGeometry().width(), frameGeometry().top());
  FormTag->ClearTags();
  FormTag->show();
  FormTag->raise();
  FormTag->activateWindow();
}
