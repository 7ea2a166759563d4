#include "ui/ConvertDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <exception>

#include "core/Paths.h"
#include "core/RunMode.h"
#include "ui/ProgramShell.h"

namespace {

const QString Caption = QStringLiteral("Conversion in  Progress...");
// Painting the progress boxes costs more than decoding a chunk; the window handles its
// events (and so paints) at most this often, still quick for the eye and for "Abort".
constexpr qint64 EventIntervalMs = 40;

QPixmap Banner() {
  QPixmap banner(328, 44);
  QPainter painter(&banner);
  QLinearGradient gradient(0, 0, 328, 0);
  gradient.setColorAt(0, QColor(24, 48, 112));
  gradient.setColorAt(1, QColor(96, 160, 224));
  painter.fillRect(banner.rect(), gradient);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(20);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(banner.rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   ProgramCaption);
  return banner;
}

QProgressBar* SmoothBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setGeometry(12, 40, 287, 16);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// A progress bar repaints itself at once on every step it moves; this one only asks for a
// paint, which the window does when it next handles its events.
void SetValueUnpainted(QProgressBar* bar, int value) {
  if (bar->value() == value) return;
  bar->setUpdatesEnabled(false);
  bar->setValue(value);
  bar->setUpdatesEnabled(true);
}

}  // namespace

TFormConvert::TFormConvert(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      batch_(*this, ProgramFolder()) {
  BuildControls();
  FormCreate();
}

void TFormConvert::BuildControls() {
  setObjectName("FormConvert");
  setWindowTitle(Caption);
  QFont form_font("MS Sans Serif");
  form_font.setPixelSize(11);
  setFont(form_font);
  setFixedSize(328, 245);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 328, 44);
  Image1->setPixmap(Banner());

  GB1 = new QGroupBox("Current File Progress", this);
  GB1->setObjectName("GB1");
  GB1->setGeometry(8, 52, 313, 69);
  EditFP = new QLineEdit(GB1);
  EditFP->setObjectName("EditFP");
  EditFP->setGeometry(12, 20, 289, 17);
  EditFP->setReadOnly(true);
  EditFP->setFrame(false);
  FP = SmoothBar(GB1, "FP");

  GB2 = new QGroupBox("Overall Progress", this);
  GB2->setObjectName("GB2");
  GB2->setGeometry(8, 132, 313, 69);
  LabelTP = new QLabel("0", GB2);
  LabelTP->setObjectName("LabelTP");
  LabelTP->setGeometry(12, 20, 289, 17);
  TP = SmoothBar(GB2, "TP");

  BtnMin = new QPushButton("Background", this);
  BtnMin->setObjectName("BtnMin");
  BtnMin->setGeometry(152, 212, 75, 25);
  BtnCancel = new QPushButton("Abort", this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(244, 212, 75, 25);
  connect(BtnMin, &QPushButton::clicked, this, &TFormConvert::BtnMinClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormConvert::BtnCancelClick);
}

void TFormConvert::FormCreate() {
  batch_.CDMode = false;
  batch_.CDDrive = -1;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  batch_.HandOffList.clear();
  AbortRequested = false;
  EditFP->clear();
  LabelTP->clear();
  FP->setValue(0);
  TP->setValue(0);
  repaint();
  bool settings_loaded = false;
  Guarded([&] {
    batch_.LoadSettings();
    settings_loaded = true;
  });
  const QStringList arguments = QCoreApplication::arguments();
  if (settings_loaded && arguments.size() > 1 &&
      RunModeOf(arguments[1].toStdString()) == TRunMode::Convert)
    Guarded([&] { batch_.ConvertHandOffList(); });
}

void TFormConvert::ConvertList(TAudioFormat target, const std::string& folder, bool replace,
                               const std::vector<TListRow>& rows) {
  Guarded([&] { batch_.ConvertList(target, folder, replace, rows); });
}

void TFormConvert::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    stopped_by_error_ = true;
    ProgramShell().ShowError(error.what());
    // A script that started the batch must not wait for a window nobody will close.
    if (ProgramShell().Unattended()) HideAndTerminate();
  }
}

void TFormConvert::SetCurrentFileText(const std::string& text) {
  EditFP->setText(QString::fromStdString(text));
}

void TFormConvert::SetFileCounterText(const std::string& text) {
  LabelTP->setText(QString::fromStdString(text));
}

void TFormConvert::SetCurrentProgress(int position, const std::string& caption) {
  SetValueUnpainted(FP, position);
  GB1->setTitle(QString::fromStdString(caption));
}

void TFormConvert::SetOverallProgress(int position, const std::string& caption) {
  SetValueUnpainted(TP, position);
  GB2->setTitle(QString::fromStdString(caption));
  desktop_progress_.Show(position);
}

void TFormConvert::SetApplicationTitle(const std::string& title) {
  // Only a changed text reaches the desktop.
  if (title == ProgramShell().Title()) return;
  ProgramShell().SetTitle(title);
  if (isMinimized()) setWindowTitle(QString::fromStdString(title));
}

void TFormConvert::changeEvent(QEvent* event) {
  // In the background the task bar shows the window's title, so it carries the
  // application title there; shown again, the window has its own caption back.
  if (event->type() == QEvent::WindowStateChange)
    setWindowTitle(isMinimized() ? QString::fromStdString(ProgramShell().Title()) : Caption);
  QWidget::changeEvent(event);
}

void TFormConvert::ProcessMessages() {
  if (since_events_.isValid() && !since_events_.hasExpired(EventIntervalMs)) return;
  QCoreApplication::processEvents();
  since_events_.start();
}

void TFormConvert::ShowMessage(const std::string& text) {
  // The batch is over: the dock's bar goes, and a user busy elsewhere hears of it.
  if (text == JobsDoneText) desktop_progress_.Finish(!isActiveWindow(), text);
  ProgramShell().ShowMessage(text);
}

void TFormConvert::HideAndTerminate() {
  terminating_ = true;
  hide();
  ProgramShell().Terminate();
}

void TFormConvert::BtnMinClick() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->showMinimized();
}

void TFormConvert::BtnCancelClick() {
  RequestAbort();
  closing_from_abort_ = true;
  close();
  closing_from_abort_ = false;
}

void TFormConvert::closeEvent(QCloseEvent* event) {
  if (terminating_) {
    event->accept();
    return;
  }
  // After an error has stopped the batch nothing else would end the program.
  if (stopped_by_error_) {
    event->accept();
    HideAndTerminate();
    return;
  }
  // The close box acts like "Abort"; the window stays until the batch has ended.
  if (!closing_from_abort_) RequestAbort();
  event->ignore();
}
