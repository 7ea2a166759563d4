// The program's main window with a scripted user, for the end-to-end tests: run from a copy
// of the program folder, it starts exactly as "sonivert a" (the main window filled from the
// hand-off list) or "sonivert r DRIVE" (the tracks of a CD drive or image) does, then,
// inside the message loop, edits rows through the tag editor's fields and buttons, chooses
// the target and the location and presses Convert.
// Usage: drive_main_window a TARGET LOCATION [ROW TITLE ALBUM ARTIST COMMENT GENRE YEAR]...
//        drive_main_window r DRIVE TARGET LOCATION [ROW ...]...
//   TARGET: 0 WAV, 1 MP3, 2 WMA, 3 OGG. LOCATION: "default", "replace" or a folder typed
//   into the folder box. ROW: 0-based row; GENRE: position in the genre box, -1 for none;
//   YEAR: typed into the year box.
// Exits as the program does after a batch; 3 when Convert started no batch.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Application.h"
#include "ui/AddFileDlg.h"
#include "ui/TagDlg.h"

namespace {

constexpr int EditFields = 7;

void EditRow(TFormDlg& form, char** edit) {
  const int row = std::atoi(edit[0]);
  form.LVFiles->clearSelection();
  form.LVFiles->topLevelItem(row)->setSelected(true);
  form.BtnTag->click();
  TFormTag& tag = *form.FormTag;
  tag.EditSongname->setText(QString::fromUtf8(edit[1]));
  tag.EditAlbum->setText(QString::fromUtf8(edit[2]));
  tag.EditArtist->setText(QString::fromUtf8(edit[3]));
  tag.EditComment->setText(QString::fromUtf8(edit[4]));
  tag.ComboGenre->setCurrentIndex(std::atoi(edit[5]));
  tag.ComboYear->setEditText(QString::fromUtf8(edit[6]));
  tag.BtnApply->click();
}

}  // namespace

int main(int argc, char** argv) {
  const bool cd_mode = argc > 1 && std::string(argv[1]) == "r";
  // The target follows the mode, and the drive in mode "r".
  const int target_at = cd_mode ? 3 : 2;
  const int edits_at = target_at + 2;
  if (argc < edits_at || (argc - edits_at) % EditFields != 0) {
    std::fprintf(stderr,
                 "usage: drive_main_window a TARGET LOCATION [ROW TITLE ALBUM ARTIST "
                 "COMMENT GENRE YEAR]...\n"
                 "       drive_main_window r DRIVE TARGET LOCATION [ROW ...]...\n");
    return 2;
  }
  TApplication app(argc, argv);
  auto form = std::make_unique<TFormDlg>();
  if (cd_mode) {
    form->EnterCDMode();
    form->ListCDTracks();
  } else {
    form->AddHandOffList();
  }
  if (app.Terminated()) return 0;
  QTimer::singleShot(0, form.get(), [&] {
    for (int at = edits_at; at < argc; at += EditFields) EditRow(*form, argv + at);
    form->ComboFormat->setCurrentIndex(std::atoi(argv[target_at]));
    const QString location = QString::fromUtf8(argv[target_at + 1]);
    if (location == "default") {
      form->RadioDefault->click();
    } else if (location == "replace") {
      form->RadioReplace->click();
    } else {
      form->RadioSpecify->click();
      form->ComboFolder->setEditText(location);
    }
    form->BtnConvert->click();
    if (!app.Terminated()) app.exit(3);
  });
  return app.exec();
}
