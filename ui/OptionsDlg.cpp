/*
 * Builds the options dialog by hand at fixed pixel positions and binds its quality slider to a
 * working copy of TQualitySettings. The constructor builds all controls first. FormCreate then
 * registers the context menu for each registered extension, rewrites the file-manager menu, and
 * loads the settings file, or resets to defaults and writes them when there is none. Moving the
 * slider applies that level's table row to the working copy and refreshes the level and bitrate
 * labels. OK saves only when the About page is not showing. Errors during creation go to the
 * program shell's error box and do not leave the constructor.
 */
#include "ui/OptionsDlg.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <functional>

#include "core/Paths.h"
#include "core/QualityLevels.h"
#include "platform/filemanager/FileManagerMenu.h"
#include "platform/registry/ContextMenuRegistration.h"
#include "ui/HelpDocument.h"
#include "ui/OpenOptions.h"
#include "ui/ProgramShell.h"
#include "ui/SystemMimeTypes.h"

// The pictures are compiled into the static core library, whose resources are registered
// only on request; outside any namespace, as the registration macro requires.
static void RegisterOptionsArt() { Q_INIT_RESOURCE(options); }

namespace {

const QString DesignCaption = QStringLiteral("Sonivert - About");

QPixmap Picture(const QString& name, QSize size) {
  // The static initialiser runs the registration once per process; later calls only draw.
  static const bool registered = (RegisterOptionsArt(), true);
  (void)registered;
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // The SVG is scaled to fill the whole pixmap, so size sets the picture's shape.
  QSvgRenderer(":/options/" + name + ".svg").render(&painter);
  return picture;
}

QFont FormFont() {
  // The desktop's default sans-serif face at the size the window was laid out for.
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  // A pixel size rather than a point size keeps the text in step with the fixed pixel geometry
  // used throughout the dialog.
  font.setPixelSize(11);
  return font;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QRect where) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(where);
  return label;
}

QToolButton* NewPictureButton(QWidget* parent, const char* name, const QString& text,
                              const QString& picture, QRect where) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setIcon(QIcon(Picture(picture, QSize(16, 16))));
  button->setIconSize(QSize(16, 16));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setGeometry(where);
  return button;
}

QFrame* NewLine(QWidget* parent, const char* name, QRect where) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(where);
  return line;
}

// Runs one step of the creation that may raise; an error is shown in the standard error box.
void Guarded(const std::function<void()>& step) {
  // Only std::exception is caught, so each guarded step can fail on its own without stopping the
  // next one.
  try {
    step();
  } catch (const std::exception& error) {
    ProgramShell().ShowError(error.what());
  }
}

}  // namespace

// The delegating constructor supplies the real program folder and the default class root with the
// system MIME lookup; the other constructor lets these be chosen.
TFormCfg::TFormCfg(QWidget* parent)
    : TFormCfg(parent, ProgramFolder(), TClassRoot(TClassRoot::DefaultPath(), SystemMimeTypeOf)) {}

// The window flags give a title bar, system menu and close button but no minimise or maximise
// buttons, which suits the fixed size.
TFormCfg::TFormCfg(QWidget* parent, std::string program_folder, TClassRoot class_root)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      program_folder_(std::move(program_folder)),
      class_root_(std::move(class_root)) {
  // The controls must exist before FormCreate, because loading or resetting the settings writes to
  // the slider and labels through ShowLevel.
  BuildControls();
  FormCreate();
}

void TFormCfg::BuildControls() {
  setObjectName("FormCfg");
  setWindowTitle(DesignCaption);
  setFont(FormFont());
  // 372 x 280 is the frame that all the hard-coded geometries below fit.
  setFixedSize(372, 280);

  PageCfg = new QTabWidget(this);
  PageCfg->setObjectName("PageCfg");
  PageCfg->setGeometry(4, 4, 364, 238);
  PageCfg->addTab(BuildAboutPage(), "About");
  PageCfg->addTab(BuildOptionsPage(), "Options");
  PageCfg->setCurrentIndex(AboutPage);
  // The connection is made after the tabs are added and selected, so building sets no caption
  // beyond DesignCaption; tab clicks by the user then retitle the dialog.
  connect(PageCfg, &QTabWidget::currentChanged, this, [this] {
    if (!selecting_page_) PageCfgChange();
  });

  BtnHelp = NewPictureButton(this, "BtnHelp", "Help", "help", QRect(4, 249, 69, 25));
  BtnOK = NewPictureButton(this, "BtnOK", "OK", "ok", QRect(214, 249, 75, 25));
  BtnCancel = NewPictureButton(this, "BtnCancel", "Cancel", "cancel", QRect(293, 249, 75, 25));
  connect(BtnHelp, &QToolButton::clicked, this, &TFormCfg::BtnHelpClick);
  connect(BtnOK, &QToolButton::clicked, this, &TFormCfg::BtnOKClick);
  connect(BtnCancel, &QToolButton::clicked, this, &TFormCfg::BtnCancelClick);

  // The dialog is centred on the free area of its screen; without a screen it keeps Qt's default
  // position.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

QWidget* TFormCfg::BuildAboutPage() {
  auto* TabAbout = new QWidget;
  TabAbout->setObjectName("TabAbout");
  auto* Panel2 = new QFrame(TabAbout);
  Panel2->setObjectName("Panel2");
  // The zero-margin layout makes Panel2 fill the whole tab, while its children use fixed
  // positions.
  auto* fill = new QVBoxLayout(TabAbout);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(Panel2);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setAutoFillBackground(true);
  // A white panel with dark grey text and button text, separate from the desktop's palette.
  QPalette palette = Panel2->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, QColor(54, 54, 54));
  palette.setColor(QPalette::ButtonText, QColor(54, 54, 54));
  Panel2->setPalette(palette);

  auto* Panel3 = new QFrame(Panel2);
  Panel3->setObjectName("Panel3");
  Panel3->setGeometry(14, 11, 104, 131);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* Image2 = new QLabel(Panel3);
  Image2->setObjectName("Image2");
  Image2->setGeometry(1, 1, 102, 129);
  Image2->setPixmap(Picture("product", QSize(102, 129)));

  QFont title_font = FormFont();
  title_font.setPixelSize(13);
  title_font.setBold(true);
  QLabel* Label1 = NewLabel(Panel2, "Label1", ProgramCaption, QRect(132, 14, 200, 18));
  Label1->setFont(title_font);
  QFont version_font = FormFont();
  version_font.setBold(true);
  NewLabel(Panel2, "Label5", "Version 1.2", QRect(132, 36, 200, 16))->setFont(version_font);

  NewLine(Panel2, "Bevel1", QRect(8, 150, 342, 2));
  auto* BtnHomepage =
      NewPictureButton(Panel2, "BtnHomepage", "Homepage", "homepage", QRect(12, 160, 85, 25));
  auto* BtnContact =
      NewPictureButton(Panel2, "BtnContact", "Contact Us", "contact", QRect(112, 160, 83, 25));
  BtnHomepage->setAutoRaise(true);
  BtnContact->setAutoRaise(true);
  connect(BtnHomepage, &QToolButton::clicked, this, &TFormCfg::BtnHomepageClick);
  connect(BtnContact, &QToolButton::clicked, this, &TFormCfg::BtnContactClick);
  return TabAbout;
}

QWidget* TFormCfg::BuildOptionsPage() {
  auto* TabOption = new QWidget;
  TabOption->setObjectName("TabOption");
  auto* Image1 = new QLabel(TabOption);
  Image1->setObjectName("Image1");
  Image1->setGeometry(4, 4, 351, 44);
  Image1->setPixmap(Picture("banner", QSize(351, 44)));

  auto* GroupBox8 = new QGroupBox("Quality", TabOption);
  GroupBox8->setObjectName("GroupBox8");
  GroupBox8->setGeometry(4, 55, 351, 150);
  LabelQ = NewLabel(GroupBox8, "LabelQ", "Use Default", QRect(12, 30, 70, 16));
  TrackQuality = new QSlider(Qt::Horizontal, GroupBox8);
  TrackQuality->setObjectName("TrackQuality");
  TrackQuality->setGeometry(88, 18, 250, 38);
  // The slider covers exactly the quality levels, and a page step of 1 makes a click on the trough
  // move one level.
  TrackQuality->setRange(LowestQualityLevel, HighestQualityLevel);
  TrackQuality->setTickInterval(1);
  TrackQuality->setTickPosition(QSlider::TicksBelow);
  TrackQuality->setPageStep(1);
  connect(TrackQuality, &QSlider::valueChanged, this, &TFormCfg::TrackQualityChange);
  NewLine(GroupBox8, "Bevel2", QRect(10, 62, 331, 2));
  LabelMP3 = NewLabel(GroupBox8, "LabelMP3", "MP3:", QRect(12, 74, 320, 16));
  LabelWMA = NewLabel(GroupBox8, "LabelWMA", "WMA:", QRect(12, 96, 320, 16));
  LabelOGG = NewLabel(GroupBox8, "LabelOGG", "OGG:", QRect(12, 118, 320, 16));
  return TabOption;
}

void TFormCfg::FormCreate() {
  Guarded([this] {
    // Each registered extension is handled in turn; the first one that throws ends the step, so
    // the file-manager menu is not written either.
    for (const char* extension : RegisteredExtensions)
      RegisterContextMenu(class_root_, extension, [](const std::string& text) {
        ProgramShell().ShowCaptionedMessage(RegistrationCaption, text);
      });
    // The file managers' actions follow what the class root now lists.
    WriteFileManagerMenu(TDesktopFolders::FromEnvironment(), program_folder_,
                         RegisteredMenuTypes(class_root_));
  });
  // Also after a registration error: the working copy then still comes from the file or
  // from the level table, never from values nobody read or chose.
  Guarded([this] {
    std::error_code unknown;  // a file that cannot even be looked at counts as missing
    // This overload of exists reports errors through the code and never throws; an error yields
    // false, so the settings are reset and written.
    if (std::filesystem::exists(program_folder_ + SettingsFileName, unknown))
      LoadSettings();
    else
      ResetSettings();
  });
}

void TFormCfg::SaveSettings() {
  // A write failure throws. From FormCreate it ends up in Guarded, and from OK in BtnOKClick.
  WriteQualitySettings(program_folder_ + SettingsFileName, settings_);
}

void TFormCfg::LoadSettings() {
  // A file that exists but cannot be read falls back to the defaults, which also overwrites it.
  if (!ReadQualitySettings(program_folder_ + SettingsFileName, settings_)) ResetSettings();
  ShowLevel();
}

void TFormCfg::ResetSettings() {
  settings_ = TQualitySettings{};
  ShowLevel();
  // ShowLevel runs first, so the values that the level applies through TrackQualityChange are part
  // of the record that is saved.
  SaveSettings();
}

void TFormCfg::ShowLevel() {
  // The track bar clamps a stored level to 0..10; the explicit call applies the table even
  // when the position did not change.
  TrackQuality->setValue(settings_.Level);
  TrackQualityChange();
}

void TFormCfg::TrackQualityChange() {
  // The level is read back from the slider rather than from settings_, so it is already clamped to
  // the slider's range, which indexes the table.
  const int level = TrackQuality->value();
  // The record's fields are overwritten from the level's table row, so whatever was loaded for
  // them before is replaced.
  ApplyQualityLevel(settings_, level);
  const TQualityLevel& row = QualityLevels[static_cast<std::size_t>(level)];
  LabelQ->setText(row.Text);
  // The MP3 and WMA labels show the record after the level is applied; the OGG label shows the
  // table's nominal rate.
  ShowBitrateLabels(settings_.MP3Bitrate, settings_.WMABitrate, row.NominalOGGBitrate);
}

void TFormCfg::ShowBitrateLabels(std::int32_t mp3, std::int32_t wma, std::int32_t ogg) {
  LabelMP3->setText(QString::fromStdString(MP3BitrateText(mp3)));
  LabelWMA->setText(QString::fromStdString(WMABitrateText(wma)));
  LabelOGG->setText(QString::fromStdString(OGGBitrateText(ogg)));
}

void TFormCfg::BtnOKClick() {
  // Closing with OK while the About page shows writes nothing, so a slider change made on the
  // Options page is kept only in memory until the dialog is destroyed.
  if (PageCfg->currentIndex() != AboutPage) {
    try {
      SaveSettings();
    } catch (const std::exception& error) {
      ProgramShell().ShowError(error.what());
      return;  // the dialog stays open with its values
    }
  }
  accept();
}

void TFormCfg::BtnCancelClick() { reject(); }

void TFormCfg::PageCfgChange() { SetCaptionForPage(PageCfg->currentIndex()); }

void TFormCfg::SetCaptionForPage(int page) {
  // Any page other than About gets the Options caption.
  setWindowTitle(page == AboutPage ? "Sonivert 2003 - About" : "Sonivert 2003 - Options");
}

void TFormCfg::ShowPage(int page) {
  SetCaptionForPage(page);
  // The flag keeps the tab change below from running PageCfgChange, because the caption has
  // already been set for this page.
  selecting_page_ = true;
  PageCfg->setCurrentIndex(page);
  selecting_page_ = false;
}

void TFormCfg::BtnHelpClick() { OpenHelpDocument(program_folder_); }

void TFormCfg::BtnHomepageClick() { QDesktopServices::openUrl(QUrl(SONIVERT_HOMEPAGE)); }

void TFormCfg::BtnContactClick() { QDesktopServices::openUrl(QUrl(SONIVERT_CONTACT)); }

std::unique_ptr<TFormCfg> ShowOptionsAsMainWindow() {
  auto form = std::make_unique<TFormCfg>();
  // finished fires on accept, on reject and when the window is closed, so every way of closing the
  // dialog ends the program.
  QObject::connect(form.get(), &QDialog::finished, [] { ProgramShell().Terminate(); });
  form->show();
  // The caller keeps the dialog alive, since show returns at once and does not wait for it to
  // close.
  return form;
}

void OpenOptionsDialog(QWidget* owner, int page) {
  // On the stack, so the dialog is destroyed when it closes, also when showing raises.
  TFormCfg form(owner);
  // The page and caption are set before exec, so the dialog opens already showing them; exec
  // blocks until the dialog closes.
  form.ShowPage(page);
  form.exec();
}
