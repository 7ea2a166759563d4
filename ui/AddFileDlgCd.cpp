// Mode "r": the main window lists the tracks of an audio CD instead of files.
#include <QCoreApplication>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>

#include "ui/AddFileDlg.h"
#include "ui/CdTrackList.h"
#include "ui/ProgramShell.h"

void TFormDlg::EnterCDMode() {
  CDMode = true;
  // Tracks cannot be mixed with files, and ripped tracks need a folder to go to.
  BtnAdd->setEnabled(false);
  RadioDefault->setEnabled(false);
  RadioReplace->setEnabled(false);
  RadioSpecify->setChecked(true);
}

void TFormDlg::ListCDTracks() {
  const QStringList arguments = QCoreApplication::arguments();
  ListCDTracksOf(arguments.size() > 2 ? arguments[2].toStdString() : std::string());
}

void TFormDlg::ListCDTracksOf(const std::string& drive_argument) {
  if (drive_argument.empty()) {
    ProgramShell().ShowMessage("No CD drive was specified.");
    return;
  }
  CDDrive = FindCDDrive(drive_argument);
  if (CDDrive < 0) {
    ProgramShell().ShowMessage("Can not locate the CD drive.");
    return;
  }
  LVFiles->clear();
  for (const TCDTrackRow& track : CDTrackRows(CDDrive)) {
    TListRow row;
    row.Caption = track.Caption;
    row.Duration() = track.Length;
    row.Path() = track.Track;
    row.ImageIndex = CDTrackImage;
    LVFiles->AppendRow(row);
  }
}
