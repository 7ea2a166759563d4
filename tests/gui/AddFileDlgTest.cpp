// The main window on the offscreen platform: adding and removing rows, the keys, the
// format selector, the help menu, the folder history and dropped files.
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/Application.h"
#include "core/AudioFormat.h"
#include "core/History.h"
#include "tests/unit/Mp3Fixtures.h"
#include "tests/unit/ReaderFixtures.h"
#include "ui/AddFileDlg.h"
#include "ui/MainWinArt.h"
#include "ui/TagDlg.h"

// Lets QTest::addColumn and QFETCH carry std::vector<int>, which the removal test uses for its
// selected rows.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Writes the bytes unchanged and replaces any existing file. The stream is a temporary, so it is
// flushed and closed before the statement ends, and a reader opened right after sees the whole
// content.
void WriteBytes(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

std::string ReadBytes(const QString& path) { return mp3fixture::Read(path.toStdString()); }

// Runs the command in a shell with all output discarded. It returns an empty string on exit status
// 0 and the command itself otherwise, so a failing QVERIFY2 or QCOMPARE shows which command
// failed. A missing tool such as sox or ffmpeg fails the same way.
QString Run(const QString& command) {
  return std::system((command + " >/dev/null 2>&1").toLocal8Bit().constData()) == 0 ? QString()
                                                                                    : command;
}

// A tagged MP3 of 40 frames (about a second) with an ID3v1 block.
std::string TaggedMp3() {
  // The 40 frames give the audio part and the ID3v1 block gives the tags.
  // aWavAfterATaggedMp3GetsNoTags and windowWithRowsOfEveryKind read these texts back.
  return mp3fixture::Frames(40) + mp3fixture::Id3v1Block("Tagged Title", "Tagged Artist",
                                                         "Tagged Album", "1999", "Tagged Comment",
                                                         17);
}

}  // namespace

// init() gives every test function, and every data row, a fresh program folder and a fresh sources
// folder. The message-box answerer runs for the whole run, so a dialog never blocks a slot, and
// each message it closes is recorded in messages_.
class AddFileDlgTest : public QObject {
  Q_OBJECT

  QStringList messages_;
  // Polls every 10 ms for an active modal QMessageBox. It is connected and started once, in
  // initTestCase.
  QTimer answerer_;
  std::unique_ptr<QTemporaryDir> program_;  // the program folder of the window under test
  std::unique_ptr<QTemporaryDir> files_;    // the sources

  // Ends in a slash because the window joins file names straight onto it. The help test, for
  // example, expects ProgramFolder() + "svt.html".
  QString ProgramFolder() const { return program_->path() + "/"; }
  QString File(const QString& name) const { return files_->filePath(name); }
  QString HistoryPath() const { return program_->filePath("hist.dat"); }

  // Each window is built on this test's program folder, so it reads and writes hist.dat in the
  // temporary folder and never in a real one.
  std::unique_ptr<TFormDlg> NewForm() {
    return std::make_unique<TFormDlg>(ProgramFolder().toStdString());
  }

  static QStringList RowPaths(const TFormDlg& form) {
    QStringList paths;
    for (const TListRow& row : form.LVFiles->Rows()) paths << QString::fromStdString(row.Path());
    return paths;
  }

  static QStringList FolderList(const TFormDlg& form) {
    QStringList folders;
    for (int i = 0; i < form.ComboFolder->count(); ++i) folders << form.ComboFolder->itemText(i);
    return folders;
  }

  // The record is written in the window's own file format, so startsFromTheHistory can prepare any
  // start state it needs.
  void WriteHistory(const THistoryRecord& record) {
    WriteHistoryFile(HistoryPath().toStdString(), record);
  }

  // When the file cannot be read, this only warns and returns a default-constructed record. The
  // caller's comparisons then fail on the values instead of stopping here.
  THistoryRecord ReadHistory() {
    THistoryRecord record;
    if (!ReadHistoryFile(HistoryPath().toStdString(), record)) qWarning("no history file");
    return record;
  }

  // Whether a logical area of a grabbed window shows the picture somewhere inside it:
  // nine in ten of the picture's opaque pixels found at one place.
  static bool PictureShown(const QImage& shot, const QRect& area, const QIcon& icon, int size) {
    // The grab may be scaled. The picture is therefore rendered at the grab's device pixel ratio,
    // and the logical area is converted to device pixels, so both images are compared pixel for
    // pixel.
    const qreal scale = shot.devicePixelRatio();
    const QImage picture =
        icon.pixmap(QSize(size, size), scale).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect pixels(area.topLeft() * scale, area.size() * scale);
    // Colours count as equal when the sum of their red, green and blue differences is under 24.
    // This absorbs small rendering differences. Alpha is not compared.
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                 std::abs(a.blue() - b.blue()) <
             24;
    };
    // Tries every offset at which the whole picture fits inside the area. When the area is smaller
    // than the picture in either direction, no offset is tried and the result is false.
    for (int dx = 0; dx + picture.width() <= pixels.width(); ++dx)
      for (int dy = 0; dy + picture.height() <= pixels.height(); ++dy) {
        int opaque = 0, same = 0;
        for (int x = 0; x < picture.width(); ++x)
          for (int y = 0; y < picture.height(); ++y) {
            const QColor want = picture.pixelColor(x, y);
            // Only fully opaque picture pixels are checked, because pixels with partial alpha take
            // their colour from whatever lies behind them.
            if (want.alpha() < 255) continue;
            ++opaque;
            same += near(want, shot.pixelColor(pixels.left() + dx + x, pixels.top() + dy + y));
          }
        // For example, 196 opaque pixels need at least 177 matches, because 177 × 10 = 1770 ≥ 1764
        // = 196 × 9. A picture with no opaque pixels never counts as shown.
        if (opaque > 0 && same * 10 >= opaque * 9) return true;
      }
    return false;
  }

  // Every text control's text fits inside it at the window's font.
  static void CheckTextsFit(const QWidget& form) {
    // Labels with no text are skipped, because their size hint says nothing about fitting text.
    for (const QLabel* label : form.findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
      QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(label->text()));
    }
    for (const QRadioButton* radio : form.findChildren<QRadioButton*>()) {
      QVERIFY2(radio->sizeHint().width() <= radio->width(), qPrintable(radio->text()));
      QVERIFY2(radio->sizeHint().height() <= radio->height(), qPrintable(radio->text()));
    }
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
      QString text = button->text();
      // The ampersand only marks the shortcut letter and is not drawn, so it must not count toward
      // the width.
      text.remove('&');
      // An icon adds its width plus a 4-pixel gap. The whole text then gets a further 12-pixel
      // allowance, and the height gets 6 pixels above the font height.
      const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
      const int needed = button->fontMetrics().horizontalAdvance(text) + icon + 12;
      QVERIFY2(needed <= button->width(), qPrintable(text));
      QVERIFY2(button->fontMetrics().height() + 6 <= button->height(), qPrintable(text));
    }
  }

  // A QMessageBox runs its own event loop, and the timer keeps firing inside that loop. This is
  // how a box opened by the constructor or by a close is answered and recorded without the test
  // waiting.
  void AnswerMessageBoxes() {
    connect(&answerer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_ << box->text();
        box->accept();
      }
    });
    answerer_.start(10);
  }

 private slots:
  // This runs once per run. Connecting again in init() would add a second handler for every test.
  void initTestCase() { AnswerMessageBoxes(); }

  // Replacing the pointers deletes the previous temporary folders together with their files. No
  // test therefore sees another test's history or sources.
  void init() {
    messages_.clear();
    program_ = std::make_unique<QTemporaryDir>();
    files_ = std::make_unique<QTemporaryDir>();
  }

  // Checks the fixed geometry, captions, column setup and start state of a window built with no
  // history file. No message box may appear.
  void showsTheWindowAsAPlainStartDoes() {
    auto form = NewForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QString("Sonivert 2003"));
    QCOMPARE(form->size(), QSize(283, 410));
    QCOMPARE(form->font().pixelSize(), 11);
    QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->LVFiles->columnCount(), 2);
    QCOMPARE(form->LVFiles->headerItem()->text(0), QString("Music Title"));
    QCOMPARE(form->LVFiles->headerItem()->text(1), QString("Duration"));
    QCOMPARE(form->LVFiles->header()->sectionSize(0), 196);
    // 60 pixels unless the desktop's font needs more for "00:00(data)"; both columns and a
    // scroll bar fit in the list.
    QVERIFY(form->LVFiles->header()->sectionSize(1) >= 60);
    // The first column may shrink from 196 down to 180 pixels to make room for a wider Duration
    // column. Both columns plus a vertical scroll bar must still fit in the 283-pixel list.
    QVERIFY(form->LVFiles->header()->sectionSize(0) <= 196);
    QVERIFY(form->LVFiles->header()->sectionSize(0) >= 180);
    QVERIFY(form->LVFiles->header()->sectionSize(0) + form->LVFiles->header()->sectionSize(1) +
                form->style()->pixelMetric(QStyle::PM_ScrollBarExtent) <=
            283);
    QCOMPARE(form->LVFiles->geometry(), QRect(0, 26, 283, 178));
    QCOMPARE(form->LVFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(form->LVFiles->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(form->ComboFormat->count(), 4);
    QCOMPARE(form->ComboFormat->width(), 84);
    QCOMPARE(form->ComboFolder->width(), 222);
    QCOMPARE(form->ComboFormat->currentText(), QString("WAV"));
    QVERIFY(form->RadioDefault->isChecked());
    QCOMPARE(form->RadioDefault->text(), QString("Store with Original Files (default)"));
    QCOMPARE(form->RadioReplace->text(), QString("Replace Original Files"));
    QCOMPARE(form->RadioSpecify->text(), QString("Store in a Specified Folder"));
    QCOMPARE(form->ComboFolder->count(), 0);
    QCOMPARE(form->ComboFolder->currentText(), QString());
    // No push button is a default or auto-default button, so no button is drawn as the default and
    // none takes the Return key.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
      QVERIFY(!button->isDefault());
      QVERIFY(!button->autoDefault());
    }
    QCOMPARE(form->BtnHelp->text(), QString("&Help"));
    QCOMPARE(form->BtnConvert->text(), QString("&Convert"));
    QCOMPARE(form->BtnCancel->text(), QString("&Cancel"));
    for (const char* name : {"BtnAdd", "BtnDel", "BtnTag", "BtnOption", "BtnOpen"}) {
      auto* button = form->findChild<QToolButton*>(name);
      QVERIFY2(button && !button->icon().isNull() && button->autoRaise(), name);
    }
    QCOMPARE(form->Help1->text(), QString("Help Documents"));
    QCOMPARE(form->About1->text(), QString("About..."));
    QVERIFY(messages_.isEmpty());
    CheckTextsFit(*form);
  }

  // The rows show the rules for adding files. An exact duplicate path is added once, even across
  // dialogs. A path that differs only in letter case is a different file. Extensions outside wav,
  // mp3, wma and ogg are dropped, in any letter case. Rows keep the dialog's order. An empty
  // selection adds nothing.
  void addsChosenFiles_data() {
    QTest::addColumn<QList<QStringList>>("selections");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("the same path twice in one selection")
        << QList<QStringList>{{"a.wav", "a.wav"}} << QStringList{"a.wav"};
    QTest::newRow("the same path in two selections")
        << QList<QStringList>{{"a.wav"}, {"b.mp3", "a.wav"}} << QStringList{"a.wav", "b.mp3"};
    QTest::newRow("a path differing in letter case")
        << QList<QStringList>{{"a.wav", "A.wav"}} << QStringList{"a.wav", "A.wav"};
    QTest::newRow("another extension")
        << QList<QStringList>{{"notes.txt", "song.mpeg", "c.ogg"}} << QStringList{"c.ogg"};
    QTest::newRow("every kind, in the dialog's order")
        << QList<QStringList>{{"d.ogg", "c.wma", "b.MP3", "a.Wav"}}
        << QStringList{"d.ogg", "c.wma", "b.MP3", "a.Wav"};
    QTest::newRow("a cancelled dialog") << QList<QStringList>{{}} << QStringList{};
  }

  // OpenDlg replaces the file dialog, so each selection reaches the Add button's code as if it had
  // been chosen. The files hold no audio, so every row must show "00 : 00".
  void addsChosenFiles() {
    QFETCH(QList<QStringList>, selections);
    QFETCH(QStringList, rows);
    auto form = NewForm();
    for (const QStringList& selection : selections) {
      QStringList chosen;
      for (const QString& name : selection) {
        WriteBytes(File(name), "not audio");
        chosen << File(name);
      }
      form->OpenDlg = [chosen] { return chosen; };
      form->BtnAdd->click();
    }
    QStringList expected;
    for (const QString& name : rows) expected << File(name);
    QCOMPARE(RowPaths(*form), expected);
    for (int i = 0; i < form->LVFiles->RowCount(); ++i) {
      const TListRow row = form->LVFiles->Row(i);
      // Each row's picture index equals the AudioFormatOf value for its own path. The icon is set
      // as well.
      QCOMPARE(row.ImageIndex, static_cast<int>(AudioFormatOf(row.Path())));
      QVERIFY(!form->LVFiles->topLevelItem(i)->icon(0).isNull());
      QCOMPARE(row.SubItems[SubItem::Duration], std::string("00 : 00"));
    }
    QVERIFY(messages_.isEmpty());
  }

  // Needs sox on the PATH. The WAV lasts 210.5 seconds, which shows as whole minutes and seconds:
  // 210 s is "03 : 30". The MP3's tags must not carry over to the row added after it.
  void aWavAfterATaggedMp3GetsNoTags() {
    WriteBytes(File("tagged.mp3"), TaggedMp3());
    QVERIFY2(
        Run("sox -n -r 44100 -c 2 -b 16 " + File("plain.wav") + " synth 210.5 sine 440").isEmpty(),
        "sox");
    auto form = NewForm();
    form->OpenDlg = [this] { return QStringList{File("tagged.mp3"), File("plain.wav")}; };
    form->BtnAddClick();
    QCOMPARE(form->LVFiles->RowCount(), 2);
    const TListRow mp3 = form->LVFiles->Row(0);
    QCOMPARE(mp3.Caption, std::string("Tagged Title"));
    QCOMPARE(mp3.Album(), std::string("Tagged Album"));
    QCOMPARE(mp3.Artist(), std::string("Tagged Artist"));
    QCOMPARE(mp3.Comment(), std::string("Tagged Comment"));
    QCOMPARE(mp3.Genre(), std::string("Rock"));
    QCOMPARE(mp3.Year(), std::string("1999"));
    QCOMPARE(mp3.ImageIndex, 1);
    const TListRow wav = form->LVFiles->Row(1);
    QCOMPARE(wav.Path(), File("plain.wav").toStdString());
    QCOMPARE(wav.Caption, std::string("plain"));
    QCOMPARE(wav.Duration(), std::string("03 : 30"));
    for (const std::string& tag :
         {wav.Album(), wav.Artist(), wav.Comment(), wav.Genre(), wav.Year()})
      QCOMPARE(tag, std::string());
    // The MP3 row uses picture 1 and the WAV row picture 0.
    QCOMPARE(wav.ImageIndex, 0);
    QCOMPARE(form->LVFiles->topLevelItem(1)->text(1), QString("03 : 30"));
  }

  // A file that cannot be opened still gets a row. The caption is the file name without its
  // extension, and the duration is the zero text.
  void anUnreadableSourceShowsNoDuration() {
    auto form = NewForm();
    form->AddFiles({File("missing song.ogg")});
    QCOMPARE(form->LVFiles->RowCount(), 1);
    QCOMPARE(form->LVFiles->topLevelItem(0)->text(0), QString("missing song"));
    QCOMPARE(form->LVFiles->topLevelItem(0)->text(1), QString("00 : 00"));
  }

  // Adding more files keeps the row selection, the chosen format and the chosen location.
  void addingKeepsSelectionFormatAndLocation() {
    auto form = NewForm();
    form->AddFiles({File("a.wav"), File("b.wav")});
    form->LVFiles->topLevelItem(1)->setSelected(true);
    form->ComboFormat->setCurrentIndex(3);
    form->RadioReplace->setChecked(true);
    form->AddFiles({File("c.wav")});
    QCOMPARE(form->LVFiles->SelectedRows(), std::vector<int>{1});
    QCOMPARE(form->ComboFormat->currentIndex(), 3);
    QVERIFY(form->RadioReplace->isChecked());
  }

  // With nothing selected, neither the button nor the Delete key removes anything, and all six
  // rows stay.
  void removesTheSelectedRows_data() {
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"0.wav", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav"};
    QTest::newRow("rows 1 and 4 by the button")
        << std::vector<int>{1, 4} << false << QStringList{"0.wav", "2.wav", "3.wav", "5.wav"};
    QTest::newRow("rows 1 and 4 by the Delete key")
        << std::vector<int>{1, 4} << true << QStringList{"0.wav", "2.wav", "3.wav", "5.wav"};
    QTest::newRow("every row") << std::vector<int>{0, 1, 2, 3, 4, 5} << false << QStringList{};
    QTest::newRow("no selection, button") << std::vector<int>{} << false << all;
    QTest::newRow("no selection, Delete key") << std::vector<int>{} << true << all;
  }

  void removesTheSelectedRows() {
    QFETCH(std::vector<int>, selected);
    QFETCH(bool, byKey);
    QFETCH(QStringList, left);
    auto form = NewForm();
    QStringList paths;
    for (int i = 0; i < 6; ++i) paths << File(QString::number(i) + ".wav");
    form->AddFiles(paths);
    // AddFiles may leave rows selected, so the selection is cleared and then set to exactly the
    // data row's rows.
    form->LVFiles->clearSelection();
    for (int row : selected) form->LVFiles->topLevelItem(row)->setSelected(true);
    if (byKey)
      QTest::keyClick(form->LVFiles, Qt::Key_Delete);
    else
      form->BtnDel->click();
    QStringList expected;
    for (const QString& name : left) expected << File(name);
    QCOMPARE(RowPaths(*form), expected);
  }

  void theInsertKeyAddsOnlyWhileAddingIsEnabled_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("enabled") << true << 1;
    QTest::newRow("disabled, as in CD mode") << false << 0;
  }

  // Shift+Insert on the list opens the add dialog only while BtnAdd is enabled. The counter shows
  // whether the dialog was reached at all.
  void theInsertKeyAddsOnlyWhileAddingIsEnabled() {
    QFETCH(bool, enabled);
    QFETCH(int, dialogs);
    auto form = NewForm();
    int shown = 0;
    form->OpenDlg = [&] {
      ++shown;
      return QStringList{File("x.mp3")};
    };
    form->BtnAdd->setEnabled(enabled);
    QTest::keyClick(form->LVFiles, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(shown, dialogs);
    QCOMPARE(form->LVFiles->RowCount(), dialogs);
  }

  // The closer rejects each file dialog as it appears. Before that, it records the dialog's title
  // and mode, plus the name filter for every mode except Directory. Both rejected dialogs must
  // leave the list and the folder box empty.
  void theDialogsCarryTheirTitlesAndFilter() {
    auto form = NewForm();
    QStringList seen;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        seen << dialog->windowTitle() << QString::number(dialog->fileMode());
        if (dialog->fileMode() != QFileDialog::Directory) seen << dialog->nameFilters().join('|');
        dialog->reject();
      }
    });
    closer.start(10);
    form->BtnAddClick();
    QCOMPARE(form->LVFiles->RowCount(), 0);
    form->BtnOpenClick();
    QCOMPARE(form->ComboFolder->count(), 0);
    QCOMPARE(seen, (QStringList{"Choose files to add", QString::number(QFileDialog::ExistingFiles),
                                "Supported Audio Format(WAV,MP3,WMA,OGG) (*.mp3 *.wma *.ogg *.wav)",
                                "Please Choose a Folder to Store Result Files",
                                QString::number(QFileDialog::Directory)}));
  }

  // Draws item 2 as a selected row into an 84 × 16 image, the selector's width and its row height.
  void theFormatSelectorDrawsItsPictures() {
    auto form = NewForm();
    QCOMPARE(form->ComboFormat->view()->sizeHintForRow(0), 16);
    for (int i = 0; i < 4; ++i) QVERIFY(!form->ComboFormat->itemIcon(i).isNull());
    QImage image(84, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Selected;
    option.palette = form->palette();
    option.font = form->font();
    {
      QPainter painter(&image);
      form->ComboFormatDrawItem(painter, 2, option);
    }
    const QColor highlight = form->palette().highlight().color();
    // Both opposite corners carry the highlight colour, so the selected background fills the whole
    // rectangle. The pixel at (8, 8) must belong to the picture, and some pixel from x 21 on must
    // belong to the text.
    QCOMPARE(image.pixelColor(0, 0), highlight);
    QCOMPARE(image.pixelColor(83, 15), highlight);
    QVERIFY(image.pixelColor(8, 8) != highlight);  // the WMA picture
    bool text_drawn = false;
    for (int x = 21; x < 60 && !text_drawn; ++x)
      for (int y = 1; y < 15 && !text_drawn; ++y) text_drawn = image.pixelColor(x, y) != highlight;
    QVERIFY(text_drawn);
  }

  void theHelpMenuUnfoldsAboveTheButtonAndOpensTheDocument() {
    auto form = NewForm();
    form->BtnHelp->click();
    QTRY_VERIFY(form->Menu->isVisible());
    // The menu's top-left lies 52 pixels above the button's top-left, so the menu unfolds upward
    // over the button.
    QCOMPARE(form->Menu->pos(), form->BtnHelp->mapToGlobal(QPoint(0, 0)) - QPoint(0, 52));
    form->Menu->hide();
    // This sends QDesktopServices::openUrl for file URLs to CatchUrl instead of a real viewer. The
    // handler is removed right after, so no later test is affected.
    QDesktopServices::setUrlHandler("file", this, "CatchUrl");
    opened_ = QUrl();
    form->Help1->trigger();
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened_, QUrl::fromLocalFile(ProgramFolder() + "svt.html"));
    QVERIFY(form->isVisible());
  }

  void theOptionsOpenOnTheirPages() {
    auto form = NewForm();
    QList<int> pages;
    // Replaces the options dialog with a recorder. The Option button must ask for page 1, and
    // About for page 0.
    form->OpenOptionsDialog = [&](int page) { pages << page; };
    form->BtnOption->click();
    form->About1->trigger();
    QCOMPARE(pages, (QList<int>{1, 0}));
  }

  void choosesFoldersIntoTheHistory_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("shown");
    // The list holds at most five folders, and the oldest is dropped first. A folder already
    // listed, in any letter case, is neither added again nor moved, but it becomes the shown text.
    // A cancelled dialog returns an empty string and changes nothing.
    QTest::newRow("six folders: the oldest is dropped")
        << QStringList{"/f1", "/f2", "/f3", "/f4", "/f5", "/f6"}
        << QStringList{"/f2", "/f3", "/f4", "/f5", "/f6"} << "/f6";
    QTest::newRow("a listed folder in another letter case")
        << QStringList{"/srv/music", "/SRV/MUSIC"} << QStringList{"/srv/music"} << "/srv/music";
    QTest::newRow("a listed folder that is not the newest")
        << QStringList{"/a", "/b", "/c", "/b"} << QStringList{"/a", "/b", "/c"} << "/b";
    QTest::newRow("a cancelled dialog") << QStringList{""} << QStringList{} << "";
    QTest::newRow("five listed, the first chosen again")
        << QStringList{"/1", "/2", "/3", "/4", "/5", "/1"}
        << QStringList{"/1", "/2", "/3", "/4", "/5"} << "/1";
  }

  void choosesFoldersIntoTheHistory() {
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, listed);
    QFETCH(QString, shown);
    auto form = NewForm();
    for (const QString& folder : chosen) {
      form->FolderDlg = [folder] { return folder; };
      form->BtnOpen->click();
    }
    QCOMPARE(FolderList(*form), listed);
    QCOMPARE(form->ComboFolder->currentText(), shown);
    QVERIFY(form->RadioDefault->isChecked());  // choosing a folder checks nothing
    // Closing writes the history. The stored slots must match the listed folders in order.
    QVERIFY(form->close());
    const THistoryRecord record = ReadHistory();
    for (int i = 0; i < listed.size(); ++i)
      QCOMPARE(QString::fromStdString(record.Folders[i]), listed[i]);
  }

  // A folder typed into the box and confirmed with Return is shown, but it never enters the list
  // or the history file.
  void aTypedFolderIsNeverStored() {
    auto form = NewForm();
    form->ComboFolder->setFocus();
    QTest::keyClicks(form->ComboFolder->lineEdit(), "/typed/folder");
    QTest::keyClick(form->ComboFolder->lineEdit(), Qt::Key_Return);
    QCOMPARE(form->ComboFolder->count(), 0);
    QCOMPARE(form->ComboFolder->currentText(), QString("/typed/folder"));
    QVERIFY(form->close());
    QCOMPARE(ReadHistory().Folders[0], std::string());
  }

  // The folder is "/" plus 130 two-byte characters, 261 bytes in UTF-8. The slot keeps 255 bytes:
  // "/" (1 byte) plus 127 characters (254 bytes), which is folder.left(128). The cut falls between
  // whole characters, and a new window lists the cut text.
  void aFolderPastTheSlotIsStoredCut() {
    QString folder = "/";
    for (int i = 0; i < 130; ++i) folder += QChar(0x00E9);  // 2 bytes each in UTF-8
    auto form = NewForm();
    form->FolderDlg = [folder] { return folder; };
    form->BtnOpenClick();
    QVERIFY(form->close());
    const std::string stored = ReadHistory().Folders[0];
    QCOMPARE(stored.size(), std::size_t(255));
    QCOMPARE(QString::fromStdString(stored), folder.left(128));
    auto again = NewForm();
    QCOMPARE(FolderList(*again), QStringList{folder.left(128)});
  }

  // Format index 2 selects WMA, and location 1 checks RadioReplace while 2 checks RadioSpecify.
  // Empty slots are skipped when listing. An index of 7 leaves the selector without a current
  // text, and a location of -1 leaves the default location checked.
  void startsFromTheHistory_data() {
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<int>("location");
    QTest::addColumn<QStringList>("slotTexts");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("WMA, replace") << 2 << 1 << QStringList{} << "WMA"
                                  << "RadioReplace" << QStringList{};
    QTest::newRow("slots 0 and 2") << 0 << 2 << QStringList{"/first", "", "/third", "", ""} << "WAV"
                                   << "RadioSpecify" << QStringList{"/first", "/third"};
    QTest::newRow("unknown numbers") << 7 << -1 << QStringList{"", "", "", "", "/five"} << ""
                                     << "RadioDefault" << QStringList{"/five"};
  }

  void startsFromTheHistory() {
    QFETCH(int, formatIndex);
    QFETCH(int, location);
    QFETCH(QStringList, slotTexts);
    QFETCH(QString, format);
    QFETCH(QString, checked);
    QFETCH(QStringList, listed);
    THistoryRecord record;
    record.FormatIndex = formatIndex;
    record.Location = location;
    // Fills only as many slots as the data row gives, and the rest keep the record's defaults.
    for (int i = 0; i < slotTexts.size(); ++i) record.Folders[i] = slotTexts[i].toStdString();
    WriteHistory(record);
    auto form = NewForm();
    QCOMPARE(form->ComboFormat->currentText(), format);
    QVERIFY(form->findChild<QRadioButton*>(checked)->isChecked());
    QCOMPARE(FolderList(*form), listed);
    QCOMPARE(form->ComboFolder->currentText(), QString());
    QVERIFY(messages_.isEmpty());
  }

  void anUnreadableHistoryIsReportedAndNotApplied() {
    THistoryRecord record;
    record.FormatIndex = 3;
    record.Folders[0] = "/kept";
    WriteHistory(record);
    // Cuts the file to 1287 bytes, one short of the 1288 that a close writes. Exactly one message
    // must then appear, the defaults must stay, and the window must still open.
    WriteBytes(HistoryPath(), ReadBytes(HistoryPath()).substr(0, 1287));
    auto form = NewForm();
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].startsWith("Cannot read the folder history"), qPrintable(messages_[0]));
    QCOMPARE(form->ComboFormat->currentText(), QString("WAV"));
    QCOMPARE(form->ComboFolder->count(), 0);
    QVERIFY(form->isVisible());
  }

  void everyCloseWritesTheHistory_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("the close box") << true;
    QTest::newRow("the Cancel button") << false;
  }

  // The close box and the Cancel button both save the state. Here that is format index 1, location
  // 2 for RadioSpecify, and the chosen folder in slot 0.
  void everyCloseWritesTheHistory() {
    QFETCH(bool, closeBox);
    auto form = NewForm();
    form->ComboFormat->setCurrentIndex(1);
    form->RadioSpecify->setChecked(true);
    form->FolderDlg = [] { return QString("/srv/out"); };
    form->BtnOpenClick();
    if (closeBox)
      form->windowHandle()->close();
    else
      form->BtnCancel->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(QFileInfo(HistoryPath()).size(), qint64(1288));
    const THistoryRecord record = ReadHistory();
    QCOMPARE(record.FormatIndex, 1);
    QCOMPARE(record.Location, 2);
    QCOMPARE(record.Folders[0], std::string("/srv/out"));
  }

  // The program folder does not exist yet. Reading finds no history file and shows no message.
  // Writing on Cancel fails with the system's error text, and the window and its tag editor stay.
  // Once the folder exists, a second Cancel writes 1288 bytes, hides the window, and deletes the
  // tag editor while clearing FormTag.
  void anUnwritableHistoryKeepsTheWindowOpen() {
    const QString folder = program_->filePath("not-yet");
    TFormDlg form((folder + "/").toStdString());
    QVERIFY(messages_.isEmpty());  // no history file: no message
    // A QPointer becomes null when its object is deleted, so it shows whether the tag editor was
    // destroyed.
    const QPointer<TFormTag> tag_editor = form.FormTag;
    QVERIFY(tag_editor);
    form.BtnCancel->click();
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains("No such file or directory"), qPrintable(messages_[0]));
    QVERIFY(form.isVisible());
    QVERIFY(tag_editor);  // still there to be used
    QVERIFY(QDir().mkdir(folder));
    form.BtnCancel->click();
    QVERIFY(!form.isVisible());
    QVERIFY(!tag_editor);
    QCOMPARE(form.FormTag, nullptr);
    QCOMPARE(QFileInfo(folder + "/hist.dat").size(), qint64(1288));
  }

  // A dropped folder contributes only the supported files directly inside it, not those in
  // subfolders. z.ogg is already a row and is not added twice. Text files and a non-file URL are
  // ignored.
  void droppedFilesAndFoldersAreAddedLikeChosenOnes() {
    QVERIFY(QDir(files_->path()).mkpath("album/sub"));
    for (const QString name :
         {"album/b.wav", "album/A.mp3", "album/c.txt", "album/sub/d.wav", "z.ogg", "notes.txt"})
      WriteBytes(File(name), "x");
    auto form = NewForm();
    form->AddFiles({File("z.ogg")});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(File("album")), QUrl::fromLocalFile(File("z.ogg")),
                  QUrl::fromLocalFile(File("notes.txt")), QUrl("https://example.org/x.mp3")});
    QWidget* target = form->LVFiles->viewport();
    // A drop is only delivered after the enter event is accepted. Both are sent straight to the
    // list's viewport.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    const QStringList expected{File("z.ogg"), File("album/A.mp3"), File("album/b.wav")};
    // The rows may arrive only after the event loop runs, so the comparison is retried until it
    // holds or times out.
    QTRY_COMPARE(RowPaths(*form), expected);
    QCOMPARE(form->LVFiles->Row(1).ImageIndex, 1);

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Events start out accepted. Clearing the flag first makes the check see only the handler's
    // own decision about plain text.
    refused.setAccepted(false);
    QApplication::sendEvent(target, &refused);
    QVERIFY(!refused.isAccepted());
  }

  void manyFilesKeepTheWindowPaintedUnderABusyCursor() {
    auto form = NewForm();
    QStringList paths;
    for (int i = 0; i < 60; ++i) paths << File(QString("%1.wav").arg(i, 2, 10, QChar('0')));
    int rows_seen = -1;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // The single-shot timer can only fire while AddFiles lets the event loop run. A count between
    // 1 and 59 then shows that the window is repainted partway through, under the wait cursor, and
    // that the cursor is removed at the end.
    QTimer::singleShot(0, this, [&] {
      rows_seen = form->LVFiles->RowCount();
      if (const QCursor* busy = QApplication::overrideCursor()) cursor = busy->shape();
    });
    form->AddFiles(paths);
    QVERIFY2(rows_seen > 0 && rows_seen < 60, qPrintable(QString::number(rows_seen)));
    QCOMPARE(cursor, Qt::WaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(form->LVFiles->RowCount(), 60);
  }

  void windowWithRowsOfEveryKind() {
    // Real sources made by peer tools, with tags, so every column shows what it would.
    const QString wav = File("Morning Tone.wav"), mp3 = File("song.mp3"), wma = File("talk.wma"),
                  ogg = File("waves.ogg");
    QCOMPARE(Run("sox -n -r 22050 -c 1 -b 16 '" + wav + "' synth 65.5 sine 440"), QString());
    WriteBytes(mp3, TaggedMp3());
    QCOMPARE(Run("ffmpeg -v error -f lavfi -i sine=duration=3 -c:a wmav2 -metadata "
                 "title='A Rather Long Spoken Title That Does Not Fit' '" +
                 wma + "'"),
             QString());
    // What the reader sees of a two-hour Ogg Vorbis file: its headers, enough pages for a
    // plausible bitrate, and a last page with the sample count.
    std::string waves =
        fixture::OggPage(0, {fixture::VorbisIdentification(1, 44100, 0)}, 0) +
        fixture::OggPage(0,
                         {fixture::VorbisCommentPacket("test", {"TITLE=Waves at Night"}),
                          "\x05vorbis" + std::string(40, 'v')},
                         1);
    // Pages 2 to 11 each hold a 60000-byte packet, with positions of 1024 times the page number.
    for (std::uint32_t page = 2; page < 12; ++page)
      waves += fixture::OggPage(1024ull * page, {std::string(60000, 'a')}, page);
    // The last page's position is 7505 × 44100 samples. At 44100 Hz that is 7505 s, or 125 min 5
    // s, which row 3 must show as "125 : 05". The WAV's 65.5 s shows as "01 : 05".
    WriteBytes(ogg, waves + fixture::OggPage(7505ull * 44100, {"z"}, 12));
    auto form = NewForm();
    form->AddFiles({wav, mp3, wma, ogg});
    // Two rows are appended straight to the list with the CD track picture. Their path is the
    // track number and their durations are ready-made texts, so the list holds six rows of every
    // kind.
    for (int track = 0; track < 2; ++track) {
      TListRow row;
      row.Caption = QString("Track %1").arg(track + 1, 2, 10, QChar('0')).toStdString();
      row.Duration() = track == 0 ? "04:10" : "00:00(data)";
      row.Path() = std::to_string(track);
      row.ImageIndex = CDTrackImage;
      form->LVFiles->AppendRow(row);
    }
    form->LVFiles->topLevelItem(1)->setSelected(true);
    form->ComboFormat->setCurrentIndex(1);
    form->FolderDlg = [this] { return files_->path(); };
    form->BtnOpenClick();
    QCOMPARE(form->LVFiles->RowCount(), 6);
    QCOMPARE(form->LVFiles->topLevelItem(3)->text(1), QString("125 : 05"));
    QCOMPARE(form->LVFiles->topLevelItem(0)->text(1), QString("01 : 05"));

    const QImage shot = form->grab().toImage();
    // Screenshots of the window, the open format selector and the help menu are saved only when
    // the environment variable names a folder.
    if (const char* folder = std::getenv("SONIVERT_SCREENSHOT_DIR")) {
      QVERIFY(shot.save(QString::fromLocal8Bit(folder) + "/main-window.png"));
      form->ComboFormat->showPopup();
      QTRY_VERIFY(form->ComboFormat->view()->isVisible());
      QVERIFY(form->ComboFormat->view()->window()->grab().save(QString::fromLocal8Bit(folder) +
                                                               "/format-selector.png"));
      form->ComboFormat->hidePopup();
      form->BtnHelpClick();
      QTRY_VERIFY(form->Menu->isVisible());
      QVERIFY(form->Menu->grab().save(QString::fromLocal8Bit(folder) + "/help-menu.png"));
      form->Menu->hide();
    }
    // Each row's picture stands in place, and so do the glyphs of the picture buttons and
    // the band icons left of the band labels.
    for (int row = 0; row < form->LVFiles->RowCount(); ++row) {
      // Looks for the 14-pixel row picture within the first 24 pixels of each row, mapped into
      // window coordinates to match the grab.
      const QRect cell = form->LVFiles->visualItemRect(form->LVFiles->topLevelItem(row));
      const QRect start(form->LVFiles->viewport()->mapTo(form.get(), cell.topLeft()),
                        QSize(24, cell.height()));
      QVERIFY2(PictureShown(shot, start, FormatPicture(form->LVFiles->Row(row).ImageIndex), 14),
               qPrintable(QString("row %1").arg(row)));
    }
    for (const QToolButton* button : form->findChildren<QToolButton*>()) {
      const QRect area(button->mapTo(form.get(), QPoint(0, 0)), button->size());
      QVERIFY2(PictureShown(shot, area, button->icon(), 16), qPrintable(button->objectName()));
    }
    // Each band icon is looked for in a 26 × 26 square at the left edge, starting at the given
    // height.
    const std::pair<const char*, int> bands[] = {
        {"band-source", 0}, {"band-target", 206}, {"band-location", 234}};
    for (const auto& [name, top] : bands)
      QVERIFY2(PictureShown(shot, QRect(0, top, 26, 26), MainWinPicture(name, 16), 16), name);
    // The Duration column holds the widest texts it shows.
    const QFontMetrics metrics(form->LVFiles->font());
    // Each text plus 8 pixels of padding must fit the Duration column.
    for (const QString text : {"125 : 05", "00:00(data)"})
      QVERIFY2(metrics.horizontalAdvance(text) + 8 <= form->LVFiles->header()->sectionSize(1),
               qPrintable(text));
    CheckTextsFit(*form);
  }

 public slots:
  // A public slot, because QDesktopServices calls the handler by the slot name given to
  // setUrlHandler.
  void CatchUrl(const QUrl& url) { opened_ = url; }

 private:
  QUrl opened_;
};

// The application object must exist before any widget is made. qExec then runs the private slots
// in their declared order, with init() before each one.
int main(int argc, char** argv) {
  TApplication app(argc, argv);
  AddFileDlgTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "AddFileDlgTest.moc"
