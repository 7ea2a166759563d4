// The main window's location group and its folder history "hist.dat".
#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <stdexcept>

#include "ui/AddFileDlg.h"
#include "ui/ProgramShell.h"

namespace {
// Entries in the format selector; a stored index outside 0 to 3 leaves the selector with no entry
// chosen.
constexpr int FormatCount = 4;
}

// The defaults go in first, so a missing or unreadable file leaves format 0 and the default
// location; the record read replaces History only when ReadHistoryFile returns true.
void TFormDlg::LoadHistory() {
  History.FormatIndex = 0;
  History.Location = LocationDefault;
  try {
    THistoryRecord read;
    if (ReadHistoryFile(program_folder_ + HistoryFileName, read)) History = read;
  } catch (const std::runtime_error& error) {
    // Nothing of an unreadable file is applied; the window stays usable.
    ProgramShell().ShowError(error.what());
  }
  const bool known_format = History.FormatIndex >= 0 && History.FormatIndex < FormatCount;
  ComboFormat->setCurrentIndex(known_format ? History.FormatIndex : -1);
  if (History.Location == LocationDefault) RadioDefault->setChecked(true);
  if (History.Location == LocationReplace) RadioReplace->setChecked(true);
  if (History.Location == LocationSpecify) RadioSpecify->setChecked(true);
  for (const std::string& folder : History.Folders)
    if (!folder.empty()) ComboFolder->addItem(QString::fromStdString(folder));
  // The stored folders are offered in the drop-down, but the edit field starts empty so that no
  // folder is preselected.
  ComboFolder->setCurrentIndex(-1);
  ComboFolder->clearEditText();
}

bool TFormDlg::SaveHistory() {
  // Only the first HistorySlotCount entries are written back; slots past the drop-down's count
  // keep what History already held.
  const int listed = std::min(ComboFolder->count(), static_cast<int>(HistorySlotCount));
  for (int i = 0; i < listed; ++i)
    History.Folders[static_cast<std::size_t>(i)] =
        HistorySlotText(ComboFolder->itemText(i).toStdString());
  History.FormatIndex = ComboFormat->currentIndex();
  // With neither Replace nor Specify checked, the default location is stored.
  History.Location = RadioReplace->isChecked()   ? LocationReplace
                     : RadioSpecify->isChecked() ? LocationSpecify
                                                 : LocationDefault;
  try {
    WriteHistoryFile(program_folder_ + HistoryFileName, History);
    return true;
  } catch (const std::runtime_error& error) {
    ProgramShell().ShowError(error.what());
    return false;
  }
}

void TFormDlg::BtnOpenClick() {
  const QString folder = FolderDlg ? FolderDlg() : QString();
  if (folder.isEmpty()) return;
  // The whole text, ignoring letter case: a listed folder keeps its place and spelling.
  int index = ComboFolder->findText(folder, Qt::MatchFixedString);
  if (index < 0) {
    ComboFolder->addItem(folder);
    index = ComboFolder->count() - 1;
  }
  // Adding can push the count past the slot limit: the oldest entry, at 0, is dropped and the
  // chosen index moves down one to keep pointing at the same folder.
  if (ComboFolder->count() > static_cast<int>(HistorySlotCount)) {
    ComboFolder->removeItem(0);
    --index;
  }
  ComboFolder->setCurrentIndex(index);
}
