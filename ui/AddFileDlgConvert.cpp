// The two ways the main window's list changes hands: the Convert command, which passes the
// rows to the conversion window, and mode "a", which fills the list from the hand-off list.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <exception>
#include <optional>
#include <stdexcept>

#include "core/HandOffList.h"
#include "ui/AddFileDlg.h"
#include "ui/CdTrackList.h"
#include "ui/ConvertDlg.h"
#include "ui/ProgramShell.h"
#include "ui/SourceRow.h"

namespace {

// Repainting of a widget suspended for as long as the object lives, on every way out.
class TUpdatesSuspended {
 public:
  explicit TUpdatesSuspended(QWidget& widget) : widget_(widget) {
    widget_.setUpdatesEnabled(false);
  }
  ~TUpdatesSuspended() { widget_.setUpdatesEnabled(true); }
  TUpdatesSuspended(const TUpdatesSuspended&) = delete;
  TUpdatesSuspended& operator=(const TUpdatesSuspended&) = delete;

 private:
  QWidget& widget_;
};

}  // namespace

void TFormDlg::BtnConvertClick() {
  const int selected = ComboFormat->currentIndex();
  const TAudioFormat target =
      selected >= 1 && selected <= 3 ? static_cast<TAudioFormat>(selected) : TAudioFormat::WAV;

  if (!CDMode) {
    std::string report;
    for (int row = LVFiles->RowCount() - 1; row >= 0; --row) {
      const TListRow listed = LVFiles->Row(row);
      if (listed.ImageIndex != static_cast<int>(target)) continue;
      LVFiles->RemoveRow(row);
      // The box breaks its lines at newlines; each path stands on a line of its own.
      report += listed.Path() + "\n";
    }
    if (!report.empty())
      ProgramShell().ShowMessage("File can't be converted to a format of its own\n" + report);
  }
  if (LVFiles->RowCount() == 0) return;

  TConversionOrder order;
  order.Target = target;
  if (RadioDefault->isChecked()) {
    order.Replace = false;
  } else if (RadioReplace->isChecked()) {
    order.Replace = true;
  } else if (RadioSpecify->isChecked()) {
    const QString folder = ComboFolder->currentText();
    if (folder.isEmpty()) {
      ProgramShell().ShowMessage("Please specify a location to store result files.");
      return;
    }
    // One level only: a folder whose parent is missing is refused.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
      ProgramShell().ShowMessage("Not a valid directory name.");
      return;
    }
    order.Folder = folder.toStdString();
  }

  hide();
  order.CDMode = CDMode;
  order.CDDrive = CDDrive < 0 ? -1 : CDDrive;
  order.Rows = LVFiles->Rows();
  RunConversion(order);
}

void TFormDlg::AddHandOffList() {
  HandOffList.clear();
  try {
    if (!ReadHandOffList(program_folder_ + HandOffFileName, HandOffList))
      throw std::runtime_error("The hand-off list cannot be read.");
    if (HandOffList.empty()) {
      ProgramShell().ShowMessage("Please choose a supported audio file first.");
      throw std::runtime_error("The hand-off list has no header line.");
    }
    // The header line names a target that this mode does not use: the selector keeps the
    // format from the history.
    HandOffList.erase(HandOffList.begin());
    const TUpdatesSuspended suspended(*LVFiles);
    LVFiles->clear();
    for (const std::string& line : HandOffList)
      if (const std::optional<TListRow> row = SourceFileRow(line)) LVFiles->AppendRow(*row);
  } catch (const std::exception&) {
    ProgramShell().ShowMessage("File list is lost. Can not continue.");
    ProgramShell().Terminate();
  }
}
