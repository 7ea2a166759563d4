// The options dialog on the offscreen platform: loading and saving the settings file, the
// level table on the track bar, the captions, the registration at creation, the links, and
// every text fitting its control on both pages.
#include <QAbstractButton>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/Application.h"
#include "core/QualitySettings.h"
#include "ui/OpenOptions.h"
#include "ui/OptionsDlg.h"

namespace {

// Turns a settings record into the raw bytes a settings file holds, so tests can write a file and
// compare a saved file byte for byte.
QByteArray Record(const TQualitySettings& settings) {
  const auto bytes = EncodeQualitySettings(settings);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds a stored record with nonzero reserved bytes, so a later save shows whether they were
// carried through rather than reset to a default-constructed value.
TQualitySettings Stored(std::int32_t level, std::int32_t mp3, std::uint8_t vbr = 0) {
  TQualitySettings settings;
  settings.Level = level;
  settings.MP3Bitrate = mp3;
  settings.VBR = vbr;
  settings.Reserved = {5, 6, 7};
  return settings;
}

// Gives ".wma" an empty type and maps every other extension to "audio/x-" plus its name without
// the dot, e.g. ".ogg" gives "audio/x-ogg", the section name the registration test looks for.
std::string TestMimeTypes(const std::string& extension) {
  return extension == ".wma" ? "" : "audio/x-" + extension.substr(1);
}

}  // namespace

// Receives the addresses the dialog asks the desktop to open.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Every address handed to the desktop while the handler is installed, in the order asked.
  QList<QUrl> urls;
 public slots:
  // Has to be a slot named open taking a QUrl, because QDesktopServices::setUrlHandler calls the
  // receiver's method by that name.
  void open(const QUrl& url) { urls << url; }
};

// Each test builds its own dialog on a fresh program folder; message boxes are answered by a timer
// and desktop links are caught, so no test waits for a person.
class OptionsDlgTest : public QObject {
  Q_OBJECT

  QStringList messages_;  // "caption: text" of every box
  // Polls for modal message boxes every 10 ms; without it a box raised inside the dialog's
  // constructor or a click would block the test forever.
  QTimer answerer_;
  // Replaced in init, which deletes the previous test's folder, so every test starts without
  // sv.cfg, classes or any other leftover.
  std::unique_ptr<QTemporaryDir> dir_;
  TUrlCatcher catcher_;
  QTemporaryDir config_;  // the user's configuration folder while the tests run

  // Ends in a slash because callers append bare names such as "classes" to it.
  std::string Folder() const { return dir_->path().toStdString() + "/"; }
  QString SettingsPath() const { return dir_->filePath("sv.cfg"); }
  // Gives an empty array when the file is missing or cannot be opened, e.g. when sv.cfg is a
  // folder.
  QByteArray SettingsBytes() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The QFile closes and flushes when it leaves scope, so the bytes are on disk before the dialog
  // is created and reads them.
  void WriteSettingsBytes(const QByteArray& bytes) const {
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // An empty class_root means the registration store in the test folder; a caller can give another
  // path to make registration fail.
  std::unique_ptr<TFormCfg> NewForm(const std::string& class_root = "") const {
    return std::make_unique<TFormCfg>(
        nullptr, Folder(),
        TClassRoot(class_root.empty() ? Folder() + "classes" : class_root, TestMimeTypes));
  }
  template <class T>
  static T* Child(QWidget& form, const char* name) {
    // Looks controls up by object name; a missing one aborts the whole run with qFatal, since
    // every test would otherwise go on with a null pointer.
    T* child = form.findChild<T*>(name);
    if (!child) qFatal("no control %s", name);
    return child;
  }
  // The width a button leaves for its text: a picture button draws the text beside its
  // picture (and four pixels of space) inside its frame.
  static int TextRoom(const QAbstractButton& button) {
    // E.g. a 100-pixel button with a 1-pixel frame and a 16-pixel picture leaves 100 - 2 - 20 = 78
    // pixels for its text.
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    const int picture = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
    return button.width() - 2 * frame - picture;
  }
  static QString Text(QWidget& form, const char* label) {
    return Child<QLabel>(form, label)->text();
  }

 private slots:
  // Runs once before any test; the handlers and the answering timer stay installed for the whole
  // run.
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    // Only message boxes are handled: each is recorded as "caption: text" and accepted, which ends
    // its modal loop; other modal windows, such as the dialog itself, are left alone.
    connect(&answerer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_ << box->windowTitle() + ": " + box->text();
        box->accept();
      }
    });
    // Timers keep firing inside a box's own event loop, so the box is answered while the code that
    // raised it is still waiting.
    answerer_.start(10);
    // Routes every file, web and mail link to catcher_, so opening a link launches nothing and the
    // test can read the address.
    for (const char* scheme : {"file", "https", "mailto"})
      QDesktopServices::setUrlHandler(scheme, &catcher_, "open");
  }

  // Removes the handlers before catcher_ is destroyed with the test object.
  void cleanupTestCase() {
    for (const char* scheme : {"file", "https", "mailto"})
      QDesktopServices::unsetUrlHandler(scheme);
  }

  // Runs before every test.
  void init() {
    messages_.clear();
    catcher_.urls.clear();
    dir_ = std::make_unique<QTemporaryDir>();
  }

  // level, mp3, wma and ogg are the working copy expected after loading; fileKept says whether the
  // file must still hold the bytes written, instead of a default record.
  void opensTheStoredLevel_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("levelText");
    QTest::addColumn<int>("mp3");
    QTest::addColumn<int>("wma");
    QTest::addColumn<float>("ogg");
    QTest::addColumn<QString>("oggLabel");
    QTest::addColumn<bool>("fileKept");
    // The stored MP3 rate of 200 is not used: level 4 opens with 96 and 80, so the level alone
    // decides the bitrates.
    QTest::newRow("level 4 with 200 stored") << Record(Stored(4, 200)) << 4 << "Level 4" << 96 << 80
                                             << 0.4f << "OGG:  Bitrate 128000bps" << true;
    // A level above the track bar's top is opened as 10, with the level-10 rates 320, 320 and
    // quality 1.0.
    QTest::newRow("level 11 opens as 10") << Record(Stored(11, 128)) << 10 << "Level 10" << 320
                                          << 320 << 1.0f << "OGG:  Bitrate 498000bps" << true;
    // A negative level falls back to level 0, shown as "Use Default" with 128, 128 and 0.4.
    QTest::newRow("level -3 opens as the default")
        << Record(Stored(-3, 128)) << 0 << "Use Default" << 128 << 128 << 0.4f
        << "OGG:  Bitrate 128000bps" << true;
    // Four extra bytes after a full record are ignored when reading, and the file is left as it
    // was.
    QTest::newRow("24 bytes read as their first 20")
        << Record(Stored(2, 128)) + "tail" << 2 << "Level 2" << 48 << 48 << 0.2f
        << "OGG:  Bitrate 96000bps" << true;
    // A record one byte short is not read at all; the dialog opens with the defaults and rewrites
    // the file with a default record.
    QTest::newRow("19 bytes are replaced by the defaults")
        << Record(Stored(9, 256)).left(19) << 0 << "Use Default" << 128 << 128 << 0.4f
        << "OGG:  Bitrate 128000bps" << false;
  }

  void opensTheStoredLevel() {
    QFETCH(QByteArray, file);
    // Written before the dialog is created, since the tests expect the file to be read during
    // construction.
    WriteSettingsBytes(file);
    auto form = NewForm();
    QFETCH(int, level);
    QFETCH(int, mp3);
    QFETCH(int, wma);
    QFETCH(float, ogg);
    QCOMPARE(form->WorkingCopy().Level, level);
    QCOMPARE(form->WorkingCopy().MP3Bitrate, mp3);
    QCOMPARE(form->WorkingCopy().WMABitrate, wma);
    QCOMPARE(form->WorkingCopy().OGGQuality, ogg);
    // The track bar shows the same level as the working copy.
    QCOMPARE(Child<QSlider>(*form, "TrackQuality")->value(), level);
    QTEST(Text(*form, "LabelQ"), "levelText");
    // The label reads the rate in kbps followed by "000bps", e.g. 96 gives "MP3:  Bitrate
    // 96000bps"; the MP3 text has two spaces after the colon and the WMA text one.
    QCOMPARE(Text(*form, "LabelMP3"), QString("MP3:  Bitrate %1").arg(mp3) + "000bps");
    QCOMPARE(Text(*form, "LabelWMA"), QString("WMA: Bitrate %1").arg(wma) + "000bps");
    QTEST(Text(*form, "LabelOGG"), "oggLabel");
    QFETCH(bool, fileKept);
    // A kept file must be byte for byte what was written; otherwise it must now hold a
    // default-constructed record.
    QCOMPARE(SettingsBytes(), fileKept ? file : Record(TQualitySettings{}));
    // None of these files raises a message box.
    QVERIFY(messages_.isEmpty());
  }

  // The row names pair page 1 with Options and page 0 with About; saved says whether the file must
  // change.
  void closingSavesOnlyByOKOnTheOptionsPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("saved");
    QTest::newRow("OK on Options") << 1 << "OK" << true;
    QTest::newRow("OK on About") << 0 << "OK" << false;
    QTest::newRow("Cancel on Options") << 1 << "Cancel" << false;
    QTest::newRow("close box on Options") << 1 << "close" << false;
  }

  // Raises the level to 7 on the Options page, then switches to the page under test and leaves the
  // dialog one of three ways.
  void closingSavesOnlyByOKOnTheOptionsPage() {
    const QByteArray stored = Record(Stored(4, 200, 2));
    WriteSettingsBytes(stored);
    auto form = NewForm();
    form->show();
    form->ShowPage(TFormCfg::OptionsPage);
    Child<QSlider>(*form, "TrackQuality")->setValue(7);
    QFETCH(int, page);
    form->ShowPage(page);
    QFETCH(QString, how);
    if (how == "OK") QTest::mouseClick(Child<QToolButton>(*form, "BtnOK"), Qt::LeftButton);
    if (how == "Cancel") QTest::mouseClick(Child<QToolButton>(*form, "BtnCancel"), Qt::LeftButton);
    if (how == "close") form->close();
    // Every way of leaving hides the dialog, whether or not it saves.
    QVERIFY(!form->isVisible());
    QFETCH(bool, saved);
    // Level 7 gives 160 for MP3 and WMA and quality 0.7; VBR 2 and the reserved 5, 6, 7 come from
    // the file.
    TQualitySettings expected = Stored(7, 160, 2);  // VBR and the reserved bytes survive
    expected.WMABitrate = 160;
    expected.OGGQuality = 0.7f;
    // Only OK while the Options page is shown rewrites the file; otherwise the original bytes
    // stay.
    QCOMPARE(SettingsBytes(), saved ? Record(expected) : stored);
  }

  // Moving the track bar alone updates the labels and the working copy, with no OK pressed.
  void levelTenFillsTheLabels() {
    auto form = NewForm();
    Child<QSlider>(*form, "TrackQuality")->setValue(10);
    QCOMPARE(Text(*form, "LabelQ"), QString("Level 10"));
    QCOMPARE(Text(*form, "LabelMP3"), QString("MP3:  Bitrate 320000bps"));
    QCOMPARE(Text(*form, "LabelWMA"), QString("WMA: Bitrate 320000bps"));
    QCOMPARE(Text(*form, "LabelOGG"), QString("OGG:  Bitrate 498000bps"));
    QCOMPARE(form->WorkingCopy().OGGQuality, 1.0f);
  }

  // With no settings file, creating the dialog opens the About page and writes a default record.
  void firstOpeningOnAboutCreatesTheDefaults() {
    QVERIFY(!QFile::exists(SettingsPath()));
    auto form = NewForm();
    QCOMPARE(Child<QTabWidget>(*form, "PageCfg")->currentIndex(), int(TFormCfg::AboutPage));
    QCOMPARE(SettingsBytes(), Record(TQualitySettings{}));
  }

  // Before any page is chosen the caption has no "2003"; after ShowPage and after a tab click it
  // includes it.
  void captionsFollowThePage() {
    auto form = NewForm();
    form->show();
    QCOMPARE(form->windowTitle(), QString("Sonivert - About"));
    form->ShowPage(TFormCfg::OptionsPage);
    QCOMPARE(form->windowTitle(), QString("Sonivert 2003 - Options"));
    form->ShowPage(TFormCfg::AboutPage);
    QCOMPARE(form->windowTitle(), QString("Sonivert 2003 - About"));
    // A switch by the user sets the caption of the page it shows.
    auto* pages = Child<QTabWidget>(*form, "PageCfg");
    QTabBar* tabs = pages->tabBar();
    // Clicks the middle of the tab itself, so the switch comes through the tab bar as a user's
    // click would.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFormCfg::OptionsPage).center());
    QCOMPARE(pages->currentIndex(), int(TFormCfg::OptionsPage));
    QCOMPARE(form->windowTitle(), QString("Sonivert 2003 - Options"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFormCfg::AboutPage).center());
    QCOMPARE(form->windowTitle(), QString("Sonivert 2003 - About"));
  }

  // A folder named sv.cfg makes both reading and writing the settings fail.
  void aSettingsFileThatCannotBeWrittenKeepsTheDialogOpen() {
    QVERIFY(QDir(dir_->path()).mkdir("sv.cfg"));  // even root cannot replace a folder by a file
    auto form = NewForm();
    // The failed read raises exactly one box during construction, and its text carries the
    // system's "Is a directory" error.
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains("Is a directory"), qPrintable(messages_[0]));
    // The dialog still opens, on the defaults.
    QCOMPARE(form->WorkingCopy().Level, 0);
    QCOMPARE(Text(*form, "LabelQ"), QString("Use Default"));
    form->show();
    form->ShowPage(TFormCfg::OptionsPage);
    Child<QSlider>(*form, "TrackQuality")->setValue(3);
    QTest::mouseClick(Child<QToolButton>(*form, "BtnOK"), Qt::LeftButton);
    // A failed save raises a second box and the dialog stays open, keeping the level the user
    // chose.
    QCOMPARE(messages_.size(), 2);
    QVERIFY(form->isVisible());
    QCOMPARE(Text(*form, "LabelQ"), QString("Level 3"));
  }

  // The store is seeded with a .wma section whose default value is empty; creating the dialog
  // reports .wma as not registered.
  void registersTheMenuAtEveryCreation() {
    std::ofstream(Folder() + "classes") << "[.wma]\n@=\"\"\n";
    auto form = NewForm();
    QCOMPARE(messages_, QStringList{"Sonivert: Can not register the file type .wma"});
    std::ifstream store(Folder() + "classes");
    const std::string text{std::istreambuf_iterator<char>(store), {}};
    // The other types each get a context-menu handler section in the store.
    for (const char* type : {"audio/x-wav", "audio/x-mp3", "audio/x-ogg"})
      QVERIFY2(text.find(std::string("[") + type + "\\shellex\\ContextMenuHandlers\\Sonivert]") !=
                   std::string::npos,
               type);
    // Destroying and creating the dialog again raises the .wma message again.
    form.reset();
    NewForm();
    QCOMPARE(messages_.size(), 2);  // once per extension each time the dialog is created
  }

  // "blocker" is a plain file, so the store path blocker/classes cannot be created and
  // registration fails.
  void aRegistrationErrorIsShownAndTheSettingsAreStillLoaded() {
    const QByteArray stored = Record(Stored(6, 999));
    WriteSettingsBytes(stored);
    QFile blocker(dir_->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto form = NewForm(Folder() + "blocker/classes");
    // Exactly one box, the registration error.
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].endsWith(": Error creating system registry entry"),
             qPrintable(messages_[0]));
    // The settings are loaded anyway: level 6 opens with MP3 128, not the stored 999, and the file
    // is not rewritten.
    QCOMPARE(form->WorkingCopy().Level, 6);
    QCOMPARE(form->WorkingCopy().MP3Bitrate, 128);
    QCOMPARE(SettingsBytes(), stored);
  }

  // Help opens svt.html from the program folder as a local file on both pages, leaves the dialog
  // open and does not touch the settings.
  void helpAndLinksOpenThroughTheDesktop() {
    auto form = NewForm();
    form->show();
    const QByteArray before = SettingsBytes();
    for (int page : {TFormCfg::AboutPage, TFormCfg::OptionsPage}) {
      form->ShowPage(page);
      QTest::mouseClick(Child<QToolButton>(*form, "BtnHelp"), Qt::LeftButton);
      QVERIFY(form->isVisible());
    }
    QCOMPARE(catcher_.urls.size(), 2);
    QCOMPARE(catcher_.urls[0], QUrl::fromLocalFile(dir_->filePath("svt.html")));
    QCOMPARE(SettingsBytes(), before);
    form->ShowPage(TFormCfg::AboutPage);
    // Homepage and Contact exist on the About page; one opens a web address and the other a mail
    // address.
    QTest::mouseClick(Child<QToolButton>(*form, "BtnHomepage"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(*form, "BtnContact"), Qt::LeftButton);
    QCOMPARE(catcher_.urls.size(), 4);
    QVERIFY(catcher_.urls[2].scheme().startsWith("http"));
    QCOMPARE(catcher_.urls[3].scheme(), QString("mailto"));
    QVERIFY(messages_.isEmpty());
  }

  // Reads the help document from the folder named by SONIVERT_BIN_DIR; if that variable is unset
  // the path becomes "/svt.html" and opening fails the test.
  void theHelpDocumentIsInTheProgramFolder() {
    QFile help(qEnvironmentVariable("SONIVERT_BIN_DIR") + "/svt.html");
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    // Each topic only has to appear somewhere in the text, in any case.
    for (const char* topic : {"Adding files", "quality levels", "Where the results go",
                              "tag editor", "Audio CDs", "file-manager menu", "sonivert-cli"})
      QVERIFY2(text.contains(topic, Qt::CaseInsensitive), topic);
  }

  // Both pages at the fixed size: every text fits its control. The pictures go to a folder
  // outside the repository for a person to look at.
  void everyTextFitsOnBothPages() {
    // The dialog has a fixed size of 372 by 280.
    auto form = NewForm();
    form->show();
    QCOMPARE(form->size(), QSize(372, 280));
    Child<QSlider>(*form, "TrackQuality")->setValue(10);  // the longest figures
    // Pictures go to the system's temporary folder when SONIVERT_SCREENSHOTS is unset, named
    // options-page-0.png and options-page-1.png by page number.
    const QString shots = qEnvironmentVariable("SONIVERT_SCREENSHOTS", QDir::tempPath());
    for (int page : {TFormCfg::AboutPage, TFormCfg::OptionsPage}) {
      form->ShowPage(page);
      QVERIFY(form->grab().save(shots + QString("/options-page-%1.png").arg(page)));
      // isVisibleTo the form skips controls on the hidden page, so each pass checks only the page
      // just shown; empty labels are skipped.
      for (QLabel* label : form->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(form.get()) || label->text().isEmpty()) continue;
        const QFontMetrics metrics(label->font());
        // Width is checked by horizontal advance and height by the bounding rectangle, both
        // against the label's contents rectangle, so borders and margins count against the text.
        const QRect needed = metrics.boundingRect(label->text());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width() &&
                     needed.height() <= label->contentsRect().height(),
                 qPrintable(label->objectName() + " clips " + label->text()));
      }
      // Buttons are checked against TextRoom, which also subtracts the frame and any picture.
      for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(form.get()) || button->text().isEmpty()) continue;
        const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
        QVERIFY2(needed <= TextRoom(*button),
                 qPrintable(button->objectName() + " clips " + button->text()));
      }
      // Every visible child must lie wholly inside its parent; windows are skipped because their
      // geometry is in screen coordinates.
      for (QWidget* child : form->findChildren<QWidget*>()) {
        QWidget* parent = child->parentWidget();
        if (!child->isVisibleTo(form.get()) || !parent || child->isWindow()) continue;
        QVERIFY2(parent->rect().contains(child->geometry()),
                 qPrintable(child->objectName() + " sticks out of " + parent->objectName()));
      }
    }
    // The group box title is checked apart from the loops, since a title is not a label or button
    // text.
    auto* group = Child<QGroupBox>(*form, "GroupBox8");
    QVERIFY(QFontMetrics(group->font()).horizontalAdvance(group->title()) < group->width());
  }

  void openOptionsDialogShowsThePageModallyAndDestroysTheDialog_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::newRow("About") << int(TFormCfg::AboutPage) << "Sonivert 2003 - About";
    QTest::newRow("Options") << int(TFormCfg::OptionsPage) << "Sonivert 2003 - Options";
  }

  // OpenOptionsDialog does not return until the dialog closes, so a timer inspects the modal
  // dialog and presses Cancel to end it.
  void openOptionsDialogShowsThePageModallyAndDestroysTheDialog() {
    QFETCH(int, page);
    QWidget owner;
    owner.show();
    QString caption;
    int shown_page = -1;
    bool owned = false;
    QTimer::singleShot(50, this, [&] {
      auto* form = qobject_cast<TFormCfg*>(QApplication::activeModalWidget());
      // If no dialog is modal when the timer fires, nothing is recorded and the checks below fail.
      if (!form) return;
      caption = form->windowTitle();
      shown_page = Child<QTabWidget>(*form, "PageCfg")->currentIndex();
      owned = form->parentWidget() == &owner;
      QTest::mouseClick(Child<QToolButton>(*form, "BtnCancel"), Qt::LeftButton);
    });
    OpenOptionsDialog(&owner, page);
    QTEST(caption, "caption");
    QCOMPARE(shown_page, page);
    QVERIFY(owned);
    // After the call no dialog remains among the owner's children, so it is destroyed, not just
    // hidden.
    QVERIFY(owner.findChildren<TFormCfg*>().isEmpty());
  }

  // Run last: ending the program cannot be undone in this process.
  void modeOptionsEndsTheProgramWhenClosed() {
    // Started as the main window it opens on the About page with the short caption.
    auto form = ShowOptionsAsMainWindow();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QString("Sonivert - About"));
    QVERIFY(!ProgramShell().Terminated());
    form->close();
    // Closing it asks the program shell to end the program; the shell's Terminated reports that.
    QVERIFY(ProgramShell().Terminated());
  }
};

int main(int argc, char** argv) {
  // The application object is created before the test object, since every test builds widgets.
  TApplication app(argc, argv);
  OptionsDlgTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "OptionsDlgTest.moc"
