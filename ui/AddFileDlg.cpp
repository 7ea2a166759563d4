/*
 * Builds the main window as a fixed 283 × 410 frame of five bands stacked with absolute geometry:
 * source buttons, the file list, the target format, the location choices and the bottom buttons.
 * The constructor fills the callable members OpenDlg, FolderDlg and RunConversion with the real
 * dialogs and conversion, then builds the controls before FormCreate, which needs the list. Files
 * come in through AddFiles from the add button, the Insert key or a drop, and leave through
 * BtnDelClick. Every close goes through FormCloseQuery, which must save the history and then
 * deletes FormTag.
 */
#include "ui/AddFileDlg.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <optional>

#include "ui/ConvertDlg.h"
#include "ui/HelpDocument.h"
#include "ui/MainWinArt.h"
#include "ui/ProgramShell.h"
#include "ui/SourceRow.h"
#include "ui/TagDlg.h"

namespace {

constexpr int FormWidth = 283;
constexpr int FormHeight = 410;
// Band tops and heights, top to bottom, with a 2-pixel etched line between bands.
constexpr int SourceTop = 0, SourceHeight = 24;
// Each band starts two pixels below the one above: 0 + 24 + 2 = 26, 26 + 178 + 2 = 206, 206 + 26 +
// 2 = 234 and 234 + 131 + 2 = 367, which leaves the button band 410 − 367 = 43 pixels.
constexpr int ListTop = 26, ListHeight = 178;
constexpr int TargetTop = 206, TargetHeight = 26;
constexpr int LocationTop = 234, LocationHeight = 131;
constexpr int ButtonTop = 367;  // the button band fills the rest
// Used as the height of every item in the format selector's list.
constexpr int FormatItemHeight = 16;

// A band icon: draws its picture at the screen's pixel density.
class TPicture : public QWidget {
 public:
  TPicture(QWidget* parent, QIcon icon, QRect geometry) : QWidget(parent), icon_(std::move(icon)) {
    setGeometry(geometry);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The icon is scaled to the widget's whole rectangle, which callers set to GlyphSize square.
    icon_.paint(&painter, rect());
  }

 private:
  QIcon icon_;
};

// Lets the window draw the items of its format selector, at a fixed item height.
class TFormatItemDelegate : public QAbstractItemDelegate {
 public:
  // Parented to the combo box, itself a child of the form, so the form outlives it and form_ stays
  // valid.
  TFormatItemDelegate(TFormDlg& form, QObject* parent)
      : QAbstractItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    form_.ComboFormatDrawItem(*painter, index.row(), option);
  }
  // Only the height is fixed; the width follows the list's rectangle.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), FormatItemHeight};
  }

 private:
  TFormDlg& form_;
};

// The busy cursor for as long as the object lives.
class TBusyCursor {
 public:
  // Copying is deleted so that each override is restored exactly once.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// A 2-pixel sunken line across the full form width, owned and deleted by parent.
void EtchedLine(QWidget* parent, int top) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, top, FormWidth, 2);
}

// The tip doubles as the accessible name. Tab focus only, so a mouse click does not take the focus
// from the list.
QToolButton* FlatButton(QWidget* parent, const char* name, const char* picture, const QString& tip,
                        QRect geometry) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setIcon(MainWinPicture(QLatin1String(picture), GlyphSize));
  button->setIconSize(QSize(GlyphSize, GlyphSize));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFocusPolicy(Qt::TabFocus);
  button->setGeometry(geometry);
  return button;
}

QLabel* BandLabel(QWidget* parent, const QString& text, QRect geometry) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Neither default nor auto-default, so Enter in the window triggers none of these buttons. Each is
// 75 × 25, eight pixels below the band's top.
QPushButton* BandButton(QWidget* parent, const char* name, const QString& text, int left) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(left, ButtonTop + 8, 75, 25);
  return button;
}

}  // namespace

TFormDlg::TFormDlg(std::string program_folder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      program_folder_(std::move(program_folder)) {
  // A cancelled dialog gives an empty list, which AddFiles ignores.
  OpenDlg = [this] {
    QFileDialog dialog(this, QStringLiteral("Choose files to add"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(
        QStringLiteral("Supported Audio Format(WAV,MP3,WMA,OGG) (*.mp3 *.wma *.ogg *.wav)"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
  };
  // Starts at the desktop; a cancelled choice gives an empty string.
  FolderDlg = [this] {
    return QFileDialog::getExistingDirectory(
        this, QStringLiteral("Please Choose a Folder to Store Result Files"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  };
  // Each run makes a new conversion window, destroying the one from the run before.
  RunConversion = [this](const TConversionOrder& order) {
    FormConvert = std::make_unique<TFormConvert>();
    FormConvert->Batch().CDMode = order.CDMode;
    FormConvert->Batch().CDDrive = order.CDDrive;
    FormConvert->ConvertList(order.Target, order.Folder, order.Replace, order.Rows);
  };
  BuildControls();
  FormCreate();
  // Centred on the primary screen's free area; with no screen the window keeps its position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
}

// After a close FormCloseQuery has already deleted FormTag and set it to null, so this delete then
// does nothing.
TFormDlg::~TFormDlg() { delete FormTag; }

void TFormDlg::BuildControls() {
  setObjectName(QStringLiteral("FormDlg"));
  setWindowTitle(QString::fromLatin1(ProgramCaption));
  // One 11-pixel system font for the whole form, which the fixed geometry below is laid out for.
  QFont form_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  form_font.setPixelSize(11);
  setFont(form_font);
  setFixedSize(FormWidth, FormHeight);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // Bands are built top to bottom, each etched line two pixels above the band it opens.
  BuildSourceBand();
  EtchedLine(this, ListTop - 2);
  LVFiles = new TFileListView(this);
  LVFiles->setObjectName(QStringLiteral("LVFiles"));
  LVFiles->setGeometry(0, ListTop, FormWidth, ListHeight);
  LVFiles->SizeColumns();
  connect(LVFiles, &TFileListView::KeyDown, this, &TFormDlg::LVFilesKeyDown);
  connect(LVFiles, &TFileListView::DoubleClicked, this, &TFormDlg::BtnTagClick);
  // Queued, so the file manager's drop ends at once and the files are added after it.
  connect(LVFiles, &TFileListView::FilesDropped, this, &TFormDlg::AddFiles, Qt::QueuedConnection);
  EtchedLine(this, TargetTop - 2);
  BuildTargetBand();
  EtchedLine(this, LocationTop - 2);
  BuildLocationGroup();
  EtchedLine(this, ButtonTop - 2);
  BuildButtonBand();
}

void TFormDlg::BuildSourceBand() {
  new TPicture(this, MainWinPicture(QStringLiteral("band-source"), GlyphSize),
               QRect(5, SourceTop + 4, GlyphSize, GlyphSize));
  BandLabel(this, QStringLiteral("Source Files to Convert"),
            QRect(26, SourceTop, 176, SourceHeight));
  // Three 24-pixel buttons at x = 207, 231 and 255, the last ending four pixels from the right
  // edge.
  BtnAdd = FlatButton(this, "BtnAdd", "btn-add", QStringLiteral("Add files"),
                      QRect(FormWidth - 76, SourceTop + 1, 24, 22));
  BtnDel = FlatButton(this, "BtnDel", "btn-delete", QStringLiteral("Remove the selected files"),
                      QRect(FormWidth - 52, SourceTop + 1, 24, 22));
  BtnTag = FlatButton(this, "BtnTag", "btn-tag", QStringLiteral("Edit the tags"),
                      QRect(FormWidth - 28, SourceTop + 1, 24, 22));
  connect(BtnAdd, &QToolButton::clicked, this, &TFormDlg::BtnAddClick);
  connect(BtnDel, &QToolButton::clicked, this, &TFormDlg::BtnDelClick);
  connect(BtnTag, &QToolButton::clicked, this, &TFormDlg::BtnTagClick);
}

void TFormDlg::BuildTargetBand() {
  new TPicture(this, MainWinPicture(QStringLiteral("band-target"), GlyphSize),
               QRect(5, TargetTop + 5, GlyphSize, GlyphSize));
  BandLabel(this, QStringLiteral("Target File Format"), QRect(26, TargetTop, 134, TargetHeight));
  ComboFormat = new QComboBox(this);
  ComboFormat->setObjectName(QStringLiteral("ComboFormat"));
  ComboFormat->setEditable(false);
  ComboFormat->setIconSize(QSize(FormatPictureSize, FormatPictureSize));
  // The item order must match FormatPicture's indexes, since ComboFormatDrawItem draws picture and
  // text by the same row number.
  const char* names[] = {"WAV", "MP3", "WMA", "OGG"};
  for (int i = 0; i < 4; ++i) ComboFormat->addItem(FormatPicture(i), QLatin1String(names[i]));
  ComboFormat->setItemDelegate(new TFormatItemDelegate(*this, ComboFormat));
  // x = 167, so the 84-pixel selector ends four pixels left of the options button at 255.
  ComboFormat->setGeometry(FormWidth - 32 - 84, TargetTop + 2, 84, 22);
  BtnOption = FlatButton(this, "BtnOption", "btn-options", QStringLiteral("Options"),
                         QRect(FormWidth - 28, TargetTop + 2, 24, 22));
  connect(BtnOption, &QToolButton::clicked, this, &TFormDlg::BtnOptionClick);
}

void TFormDlg::BuildLocationGroup() {
  // One panel, so that the three option buttons exclude each other.
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("PanelLocation"));
  panel->setGeometry(0, LocationTop, FormWidth, LocationHeight);
  new TPicture(panel, MainWinPicture(QStringLiteral("band-location"), GlyphSize),
               QRect(5, 6, GlyphSize, GlyphSize));
  BandLabel(panel, QStringLiteral("Choose Location to Store Result Files"), QRect(26, 4, 252, 20));
  const auto radio = [panel](const char* name, const QString& text, int top) {
    auto* button = new QRadioButton(text, panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(26, top, 252, 20);
    return button;
  };
  // Option buttons 22 pixels apart; the default one starts checked.
  RadioDefault = radio("RadioDefault", QStringLiteral("Store with Original Files (default)"), 30);
  RadioReplace = radio("RadioReplace", QStringLiteral("Replace Original Files"), 52);
  RadioSpecify = radio("RadioSpecify", QStringLiteral("Store in a Specified Folder"), 74);
  RadioDefault->setChecked(true);
  ComboFolder = new QComboBox(panel);
  ComboFolder->setObjectName(QStringLiteral("ComboFolder"));
  ComboFolder->setEditable(true);
  // Typed folders are never added to the history.
  ComboFolder->setInsertPolicy(QComboBox::NoInsert);
  ComboFolder->setGeometry(26, 100, 222, 22);
  BtnOpen = FlatButton(panel, "BtnOpen", "btn-open", QStringLiteral("Choose a folder"),
                       QRect(252, 100, 24, 22));
  connect(BtnOpen, &QToolButton::clicked, this, &TFormDlg::BtnOpenClick);
}

void TFormDlg::BuildButtonBand() {
  BtnHelp = BandButton(this, "BtnHelp", QStringLiteral("&Help"), 8);
  BtnHelp->setIcon(MainWinPicture(QStringLiteral("btn-help"), GlyphSize));
  BtnHelp->setIconSize(QSize(GlyphSize, GlyphSize));
  BtnConvert = BandButton(this, "BtnConvert", QStringLiteral("&Convert"), FormWidth - 164);
  BtnCancel = BandButton(this, "BtnCancel", QStringLiteral("&Cancel"), FormWidth - 83);
  connect(BtnHelp, &QPushButton::clicked, this, &TFormDlg::BtnHelpClick);
  connect(BtnConvert, &QPushButton::clicked, this, &TFormDlg::BtnConvertClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormDlg::BtnCancelClick);

  Menu = new QMenu(this);
  Menu->setObjectName(QStringLiteral("Menu"));
  // Opened by the Help button rather than a menu bar.
  Help1 = Menu->addAction(MainWinPicture(QStringLiteral("menu-helpdoc"), GlyphSize),
                          QStringLiteral("Help Documents"));
  Help1->setObjectName(QStringLiteral("Help1"));
  Menu->addSeparator();
  About1 = Menu->addAction(QStringLiteral("About..."));
  About1->setObjectName(QStringLiteral("About1"));
  connect(Help1, &QAction::triggered, this, &TFormDlg::Help1Click);
  connect(About1, &QAction::triggered, this, &TFormDlg::About1Click);
}

// CDMode starts false so AddFiles accepts files. FormTag is given the list it edits tags for.
void TFormDlg::FormCreate() {
  CDMode = false;
  LoadHistory();
  FormTag = new TFormTag(*LVFiles);
}

// Exact, case-sensitive comparison with each row's Path column, one pass per call.
bool TFormDlg::IsListed(const std::string& path) const {
  const QString wanted = QString::fromStdString(path);
  for (int i = 0; i < LVFiles->RowCount(); ++i)
    if (LVFiles->SubItemText(i, SubItem::Path) == wanted) return true;
  return false;
}

// Each appended row counts in IsListed for the rest of the loop, so a path chosen twice in one
// selection is added once. Paths for which SourceFileRow gives no row are skipped without a
// message.
void TFormDlg::AddFiles(const QStringList& paths) {
  // Tracks and files never share the list.
  if (paths.isEmpty() || CDMode) return;
  const TBusyCursor busy;
  for (const QString& chosen : paths) {
    const std::string path = chosen.toStdString();
    if (IsListed(path)) continue;
    const std::optional<TListRow> row = SourceFileRow(path);
    if (!row) continue;
    LVFiles->AppendRow(*row);
    // Keeps the window painted while a long selection is inspected; input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

void TFormDlg::BtnAddClick() {
  if (OpenDlg) AddFiles(OpenDlg());
}

void TFormDlg::BtnDelClick() {
  const std::vector<int> selected = LVFiles->SelectedRows();
  // Last row first, so removing a row does not move the rows still to be removed.
  for (auto row = selected.rbegin(); row != selected.rend(); ++row) LVFiles->RemoveRow(*row);
}

// Insert only works while the add button is enabled; Delete always removes the selection.
void TFormDlg::LVFilesKeyDown(int key) {
  if (key == Qt::Key_Delete) BtnDelClick();
  if (key == Qt::Key_Insert && BtnAdd->isEnabled()) BtnAddClick();
}

// The picture sits one pixel inside the item, and the text starts 21 pixels from the left, past
// the picture.
void TFormDlg::ComboFormatDrawItem(QPainter& painter, int index,
                                   const QStyleOptionViewItem& option) {
  const QRect& r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  painter.save();
  painter.fillRect(r, selected ? option.palette.highlight() : option.palette.base());
  FormatPicture(index).paint(
      &painter, QRect(r.left() + 1, r.top() + 1, FormatPictureSize, FormatPictureSize));
  painter.setPen(selected ? option.palette.highlightedText().color()
                          : option.palette.text().color());
  painter.setFont(option.font);
  painter.drawText(QRect(r.left() + 21, r.top() + 1, r.width() - 21, r.height() - 1),
                   Qt::AlignLeft | Qt::AlignTop, ComboFormat->itemText(index));
  painter.restore();
}

// Does nothing while OpenOptionsDialog is empty; About1Click shares it with another argument.
void TFormDlg::BtnOptionClick() {
  if (OpenOptionsDialog) OpenOptionsDialog(1);
}

void TFormDlg::About1Click() {
  if (OpenOptionsDialog) OpenOptionsDialog(0);
}

void TFormDlg::BtnHelpClick() {
  // The menu's top edge 52 pixels above the button: it unfolds upwards from there.
  Menu->popup(BtnHelp->mapToGlobal(QPoint(0, 0)) - QPoint(0, 52));
}

void TFormDlg::Help1Click() { OpenHelpDocument(program_folder_); }

void TFormDlg::BtnCancelClick() { close(); }

// Every way of closing, the Cancel button or the title bar, goes through FormCloseQuery; a refusal
// keeps the window open.
void TFormDlg::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

// If the history cannot be saved the window stays open and FormTag is kept. Otherwise FormTag is
// deleted and set to null, so the destructor does not delete it again.
bool TFormDlg::FormCloseQuery() {
  if (!SaveHistory()) return false;
  delete FormTag;
  FormTag = nullptr;
  return true;
}
