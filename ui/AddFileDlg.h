#pragma once
// The main window: the user collects the sources of one batch in the list, picks the
// target format and where the results go, and starts the conversion.
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AudioFormat.h"
#include "core/History.h"
#include "core/Paths.h"
#include "ui/FileListView.h"

class QAction;
class QComboBox;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QStyleOptionViewItem;
class QToolButton;
class TFormConvert;
class TFormTag;

// What the Convert command hands to the conversion window.
struct TConversionOrder {
  bool CDMode = false;
  std::int32_t CDDrive = -1;
  TAudioFormat Target = TAudioFormat::WAV;
  std::string Folder;  // as typed; empty for results beside or in place of the sources
  bool Replace = false;
  std::vector<TListRow> Rows;
};

class TFormDlg : public QWidget {
  Q_OBJECT
 public:
  // Creates and shows the window, centred on the screen. The folder history is kept in
  // "hist.dat" in program_folder, which ends in "/"; the help document lies there too.
  explicit TFormDlg(std::string program_folder = ProgramFolder(), QWidget* parent = nullptr);
  ~TFormDlg() override;

  // True when some row's path (sub-item 1) equals path exactly, letter case included.
  bool IsListed(const std::string& path) const;
  // Adds paths as the add command adds the chosen ones: listed paths and unsupported kinds
  // are skipped silently. The window is repainted while many files are inspected, under a
  // busy cursor.
  void AddFiles(const QStringList& paths);
  void LoadHistory();
  // Writes "hist.dat"; false, after the error was shown, when it could not be written.
  bool SaveHistory();
  // Mode "a": fills the list from the hand-off list "fns" in the program folder. When the
  // list is lost the program is told to end.
  void AddHandOffList();
  // Moves the main window left when the tag editor would not fit to its right, puts the
  // editor against its right side, clears it and shows it.
  void PlaceTagWindow();
  // Mode "r": no adding, results only into a specified folder, for the rest of the run.
  void EnterCDMode();
  // Lists the tracks of the drive that the second command-line argument names (a letter,
  // or a CD device or image path); says so when none is named or found.
  void ListCDTracks();
  void ListCDTracksOf(const std::string& drive_argument);
  // Draws item index of ComboFormat: the prepared background, the picture, the text.
  void ComboFormatDrawItem(QPainter& painter, int index, const QStyleOptionViewItem& option);

  // True while the rows are the tracks of an audio CD.
  bool CDMode = false;
  THistoryRecord History;
  // The hand-off list of mode "a", as read.
  std::vector<std::string> HandOffList;

  // The open-file dialog: the chosen paths, none when cancelled. Tests put their own here.
  std::function<QStringList()> OpenDlg;
  // The folder-browse dialog: the chosen folder, empty when cancelled.
  std::function<QString()> FolderDlg;
  // The options dialog, modal, on page 0 (About) or page 1 (Options): the options
  // dialog's unit connects it.
  std::function<void(int page)> OpenOptionsDialog;
  // The last steps of the Convert command: creates the conversion window, gives it the
  // order's CDMode and CDDrive and converts the rows in it; returns when the batch is over.
  // Tests put their own here.
  std::function<void(const TConversionOrder& order)> RunConversion;
  // The tag editor window: created hidden with this window, destroyed when it closes.
  TFormTag* FormTag = nullptr;

  TFileListView* LVFiles = nullptr;
  QToolButton* BtnAdd = nullptr;
  QToolButton* BtnDel = nullptr;
  QToolButton* BtnTag = nullptr;
  QComboBox* ComboFormat = nullptr;
  QToolButton* BtnOption = nullptr;
  QRadioButton* RadioDefault = nullptr;
  QRadioButton* RadioReplace = nullptr;
  QRadioButton* RadioSpecify = nullptr;
  QComboBox* ComboFolder = nullptr;
  QToolButton* BtnOpen = nullptr;
  QPushButton* BtnHelp = nullptr;
  QPushButton* BtnConvert = nullptr;
  QPushButton* BtnCancel = nullptr;
  QMenu* Menu = nullptr;
  QAction* Help1 = nullptr;
  QAction* About1 = nullptr;

 public slots:
  void BtnAddClick();
  void BtnDelClick();
  void BtnTagClick();
  void LVFilesKeyDown(int key);
  void BtnOptionClick();
  void BtnHelpClick();
  void Help1Click();
  void About1Click();
  void BtnOpenClick();
  void BtnConvertClick();
  void BtnCancelClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildSourceBand();
  void BuildTargetBand();
  void BuildLocationGroup();
  void BuildButtonBand();
  void FormCreate();
  // Every way of closing: writes the history, then lets the window close.
  bool FormCloseQuery();

  std::string program_folder_;
  std::unique_ptr<TFormConvert> FormConvert;
};
