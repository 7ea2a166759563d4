// The main window's Convert command and the add mode's hand-off list, on the offscreen
// platform: what is removed, what is refused, and what the conversion window is given.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "tests/gui/RecordingShell.h"
#include "tests/unit/Mp3Fixtures.h"
#include "ui/AddFileDlg.h"
#include "ui/CdTrackList.h"
#include "ui/TagDlg.h"

namespace {

TRecordingShell* shell = nullptr;

// A row of a source file, as the add command makes it, of the kind its extension names.
TListRow FileRow(const QString& path) {
  // The caption is the name without its last extension, so "a.mp3" becomes "a".
  TListRow row;
  row.Caption = QFileInfo(path).completeBaseName().toStdString();
  row.Duration() = "00 : 01";
  row.Path() = path.toStdString();
  // The picture index is the format number of the extension; the same-format check compares it
  // with the selected target.
  row.ImageIndex = static_cast<int>(AudioFormatOf(row.Path()));
  return row;
}

// Reduces rows to their paths so that whole lists can be compared in a single QCOMPARE.
QStringList Paths(const std::vector<TListRow>& rows) {
  QStringList paths;
  for (const TListRow& row : rows) paths << QString::fromStdString(row.Path());
  return paths;
}

}  // namespace

class ConvertCommandTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> program_;
  std::unique_ptr<QTemporaryDir> files_;
  std::optional<TConversionOrder> order_;  // what the conversion window was given

  std::unique_ptr<TFormDlg> NewForm() {
    auto form = std::make_unique<TFormDlg>((program_->path() + "/").toStdString());
    // Catches the order in place of opening the conversion window, so the test can inspect what
    // would have been converted.
    form->RunConversion = [this](const TConversionOrder& order) { order_ = order; };
    return form;
  }

  QString File(const QString& name) const { return files_->filePath(name); }

  // Writes the "fns" list that AddHandOffList reads from the program folder; QVERIFY fails the
  // test here if the file cannot be created.
  void WriteHandOff(const QByteArray& bytes) {
    QFile file(program_->filePath("fns"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

 private slots:
  void init() {
    shell->Reset();
    order_.reset();
    program_ = std::make_unique<QTemporaryDir>();
    files_ = std::make_unique<QTemporaryDir>();
    // CDDrive is a global that one test may change, so each test starts from 0.
    CDDrive = 0;
  }

  void sameFormatCheck_data() {
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("removed");  // in the order the message names them
    QTest::addColumn<QStringList>("converted");
    QTest::newRow("MP3 target: the MP3 row goes, the WAV row is converted")
        << QStringList{"a.mp3", "b.wav"} << 1 << QStringList{"a.mp3"} << QStringList{"b.wav"};
    // The message names the rows from the bottom of the list upward; once every row is removed,
    // nothing is left to convert.
    QTest::newRow("only MP3 rows: every path, last row first, then nothing")
        << QStringList{"a.mp3", "b.mp3", "c.mp3"} << 1 << QStringList{"c.mp3", "b.mp3", "a.mp3"}
        << QStringList{};
    // Index -1 clears the selector and is treated as format 0; the extension is matched without
    // regard to case, so "c.WAV" is removed as well.
    QTest::newRow("no format selected counts as WAV")
        << QStringList{"a.wav", "b.ogg", "c.WAV"} << -1 << QStringList{"c.WAV", "a.wav"}
        << QStringList{"b.ogg"};
    QTest::newRow("OGG target keeps every other kind in order")
        << QStringList{"a.wav", "b.mp3", "c.ogg", "d.wma"} << 3 << QStringList{"c.ogg"}
        << QStringList{"a.wav", "b.mp3", "d.wma"};
    QTest::newRow("WMA target, nothing of its own format")
        << QStringList{"a.wav", "b.mp3"} << 2 << QStringList{} << QStringList{"a.wav", "b.mp3"};
    // With no rows there is no message and no order.
    QTest::newRow("an empty list stops silently")
        << QStringList{} << 0 << QStringList{} << QStringList{};
  }

  void sameFormatCheck() {
    QFETCH(QStringList, sources);
    QFETCH(int, format);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, converted);
    auto form = NewForm();
    for (const QString& source : sources) form->LVFiles->AppendRow(FileRow(File(source)));
    form->ComboFormat->setCurrentIndex(format);
    form->BtnConvert->click();

    QStringList expected_messages;
    if (!removed.isEmpty()) {
      // The message is a header line followed by each removed path on its own line, each ending in
      // a newline.
      QString text = "File can't be converted to a format of its own\n";
      for (const QString& name : removed) text += File(name) + "\n";
      expected_messages << text;
    }
    QCOMPARE(shell->Messages, expected_messages);
    QStringList converted_paths;
    for (const QString& name : converted) converted_paths << File(name);
    QCOMPARE(Paths(form->LVFiles->Rows()), converted_paths);
    // When no rows remain, nothing is handed on and the main window stays open.
    if (converted.isEmpty()) {
      QVERIFY(!order_);
      QVERIFY(form->isVisible());
      return;
    }
    QVERIFY(order_);
    QCOMPARE(Paths(order_->Rows), converted_paths);
    // std::max turns the -1 of the "no format" case into 0, the WAV target.
    QCOMPARE(static_cast<int>(order_->Target), std::max(format, 0));
    QVERIFY(!order_->CDMode);
    // Handing the rows on hides the main window.
    QVERIFY(form->isHidden());
  }

  void cdModeSkipsTheCheckAndHandsOnTheDrive_data() {
    QTest::addColumn<int>("drive");
    QTest::addColumn<int>("handed");
    QTest::newRow("drive 2") << 2 << 2;
    QTest::newRow("a failed search") << -1 << -1;
    // Any drive number below -1 is handed on as -1.
    QTest::newRow("below -1") << -7 << -1;
  }

  void cdModeSkipsTheCheckAndHandsOnTheDrive() {
    QFETCH(int, drive);
    QFETCH(int, handed);
    auto form = NewForm();
    form->CDMode = true;
    CDDrive = drive;
    TListRow track;
    track.Caption = "Track 01";
    track.Path() = "0";
    track.ImageIndex = CDTrackImage;
    form->LVFiles->AppendRow(track);
    // A row whose picture equals the target stays too: CD mode has no same-format check.
    form->LVFiles->AppendRow(FileRow(File("x.wav")));
    form->ComboFormat->setCurrentIndex(0);
    // A folder that exists is chosen so that the location check passes and the order is made.
    form->RadioSpecify->setChecked(true);
    form->ComboFolder->setEditText(files_->path());
    // The handler is called directly instead of through a button click.
    form->BtnConvertClick();
    QVERIFY(shell->Messages.isEmpty());
    QVERIFY(order_);
    QVERIFY(order_->CDMode);
    QCOMPARE(order_->CDDrive, handed);
    // Both rows reach the order, in list order, though the WAV row matches the WAV target.
    QCOMPARE(Paths(order_->Rows), (QStringList{"0", File("x.wav")}));
  }

  void locations_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("typed");  // "$" stands for the files' folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("folder");  // handed on; "-" when nothing was started
    QTest::newRow("beside the sources, a typed text ignored") << "default"
                                                              << "$/ignored"
                                                              << "" << false << "";
    QTest::newRow("in place of the sources") << "replace"
                                             << "$/ignored"
                                             << "" << true << "";
    QTest::newRow("a specified existing folder, as typed") << "specify"
                                                           << "$/"
                                                           << "" << false << "$/";
    // A missing folder is created when its parent exists.
    QTest::newRow("a specified folder one level deep is created") << "specify"
                                                                  << "$/new"
                                                                  << "" << false << "$/new";
    QTest::newRow("a specified folder without text")
        << "specify"
        << ""
        << "Please specify a location to store result files." << false << "-";
    QTest::newRow("a specified folder whose parent is missing")
        << "specify"
        << "$/missing/new"
        << "Not a valid directory name." << false << "-";
    QTest::newRow("a specified folder that is a file")
        << "specify"
        << "$/a.wav"
        << "Not a valid directory name." << false << "-";
  }

  void locations() {
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, replace);
    QFETCH(QString, folder);
    typed.replace("$", files_->path());
    folder.replace("$", files_->path());
    // Creates a.wav on disk for the "folder that is a file" row; the MP3 row is never written.
    QFile(File("a.wav")).open(QIODevice::WriteOnly);
    auto form = NewForm();
    form->LVFiles->AppendRow(FileRow(File("a.wav")));
    form->LVFiles->AppendRow(FileRow(File("b.mp3")));
    // With the MP3 target the b.mp3 row is always removed, so the same-format message comes first
    // in every row, before any location message.
    form->ComboFormat->setCurrentIndex(1);
    // The folder is added as an item, and setEditText then puts the typed text in the edit field.
    form->ComboFolder->addItem(files_->path());
    if (choice == "default") form->RadioDefault->setChecked(true);
    if (choice == "replace") form->RadioReplace->setChecked(true);
    if (choice == "specify") form->RadioSpecify->setChecked(true);
    form->ComboFolder->setEditText(typed);
    form->BtnConvert->click();

    const QString same_format =
        "File can't be converted to a format of its own\n" + File("b.mp3") + "\n";
    QStringList expected{same_format};
    if (!message.isEmpty()) expected << message;
    QCOMPARE(shell->Messages, expected);
    if (folder == "-") {
      // The window stays open and usable, with the MP3 row gone and nothing else changed.
      QVERIFY(!order_);
      QVERIFY(form->isVisible());
      QCOMPARE(Paths(form->LVFiles->Rows()), QStringList{File("a.wav")});
      // A refused location leaves the typed text as it was in the selector.
      QCOMPARE(form->ComboFolder->currentText(), typed);
      QVERIFY(!QFileInfo::exists(files_->filePath("missing")));
      return;
    }
    QVERIFY(order_);
    QCOMPARE(QString::fromStdString(order_->Folder), folder);
    QCOMPARE(order_->Replace, replace);
    QCOMPARE(order_->Target, TAudioFormat::MP3);
    // A specified folder exists once the order is made, whether it was there before or was just
    // created.
    if (!folder.isEmpty()) QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!QFileInfo::exists(files_->filePath("ignored")));
  }

  void convertHidesOnlyTheMainWindowAndWritesNoHistory() {
    auto form = NewForm();
    form->LVFiles->AppendRow(FileRow(File("a.mp3")));
    form->LVFiles->topLevelItem(0)->setSelected(true);
    // Opens the tag window, which must stay open after the main window hides.
    form->BtnTagClick();
    QVERIFY(form->FormTag->isVisible());
    form->BtnConvert->click();
    QVERIFY(order_);
    QVERIFY(form->isHidden());
    QVERIFY(form->FormTag->isVisible());
    // Destroying the form does not write hist.dat either.
    form.reset();
    QVERIFY(!QFileInfo::exists(program_->filePath("hist.dat")));
  }

  void addHandOffList_data() {
    QTest::addColumn<QByteArray>("list");   // "-" for no file at all
    QTest::addColumn<QStringList>("rows");  // "$" stands for the files' folder
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("ends");
    const QString lost = "File list is lost. Can not continue.";
    QTest::newRow("a missing file")
        << QByteArray("-") << QStringList{} << QStringList{lost} << true;
    QTest::newRow("an empty file")
        << QByteArray("") << QStringList{}
        << QStringList{"Please choose a supported audio file first.", lost} << true;
    // The rows added earlier are gone even though the list adds none, so the hand-off list
    // replaces the rows.
    QTest::newRow("the header line only")
        << QByteArray("DestFormat=MP3\r\n") << QStringList{} << QStringList{} << false;
    // Duplicate paths are not merged.
    QTest::newRow("the same path twice gives two rows")
        << QByteArray("DestFormat=NA\r\n$/a.mp3\r\n$/a.mp3\r\n")
        << QStringList{"$/a.mp3", "$/a.mp3"} << QStringList{} << false;
    // Bare LF line ends and a last line without one are both read; ".mpeg" and ".txt" are not
    // accepted, while upper-case ".WMA" is.
    QTest::newRow("another extension and an empty line give no row")
        << QByteArray("DestFormat=WAV\n$/notes.txt\n\n$/b.ogg\n$/c.mpeg\n$/d.WMA")
        << QStringList{"$/b.ogg", "$/d.WMA"} << QStringList{} << false;
    // The first line is always skipped as the header, whatever it holds.
    QTest::newRow("a first line that is a path is still the header")
        << QByteArray("$/a.wav\r\n$/b.wav\r\n") << QStringList{"$/b.wav"} << QStringList{} << false;
  }

  void addHandOffList() {
    QFETCH(QByteArray, list);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    QFETCH(bool, ends);
    // The "$" placeholder is replaced in the raw bytes before they are written.
    list.replace("$", files_->path().toUtf8());
    if (list != "-") WriteHandOff(list);
    {
      THistoryRecord history;
      history.FormatIndex = 2;
      // Written before the form is built, so that the form can take format index 2 from the
      // history.
      WriteHistoryFile(program_->filePath("hist.dat").toStdString(), history);
    }
    auto form = NewForm();
    // An earlier row, used to show what the hand-off list does to rows already present.
    form->LVFiles->AppendRow(FileRow(File("earlier.wav")));
    form->AddHandOffList();
    QCOMPARE(shell->Messages, messages);
    QCOMPARE(shell->Terminated(), ends);
    if (ends) return;
    for (QString& row : rows) row.replace("$", files_->path());
    QCOMPARE(Paths(form->LVFiles->Rows()), rows);
    // The header names no target here: the selector keeps the format from the history.
    QCOMPARE(form->ComboFormat->currentIndex(), 2);
    // Screen updates are turned back on once the rows are filled in.
    QVERIFY(form->LVFiles->updatesEnabled());
    for (const TListRow& row : form->LVFiles->Rows())
      QCOMPARE(row.ImageIndex, static_cast<int>(AudioFormatOf(row.Path())));
  }

  void handOffRowsHaveTheShapeOfAddedRows() {
    const std::string mp3 = File("tagged.mp3").toStdString();
    // 40 frames of audio followed by an ID3v1 tag whose fields become the row's caption and
    // columns.
    mp3fixture::Write(
        mp3, mp3fixture::Frames(40) +
                 mp3fixture::Id3v1Block("Title", "Artist", "Album", "1999", "Comment", 17));
    const std::string wav = File("plain.wav").toStdString();
    WriteHandOff(QByteArray("DestFormat=MP3\n") + mp3.c_str() + "\n" + wav.c_str() + "\n");
    auto form = NewForm();
    form->AddHandOffList();
    const std::vector<TListRow> rows = form->LVFiles->Rows();
    QCOMPARE(rows.size(), std::size_t{2});
    // The caption comes from the tag's title and not from the file name.
    QCOMPARE(rows[0].Caption, std::string("Title"));
    QCOMPARE(rows[0].Album(), std::string("Album"));
    QCOMPARE(rows[0].Artist(), std::string("Artist"));
    QCOMPARE(rows[0].Year(), std::string("1999"));
    // Picture 1 is the MP3 format number and picture 0 is WAV, the same values AudioFormatOf
    // gives.
    QCOMPARE(rows[0].ImageIndex, 1);
    // Inspection starts afresh for every entry: nothing of the MP3 reaches the WAV row.
    QCOMPARE(rows[1].Path(), wav);
    QCOMPARE(rows[1].Album(), std::string());
    QCOMPARE(rows[1].Genre(), std::string());
    // plain.wav is never written, so it has no length to read and shows 00 : 00.
    QCOMPARE(rows[1].Duration(), std::string("00 : 00"));
    QCOMPARE(rows[1].ImageIndex, 0);
    // The hand-off list stays where it is.
    QVERIFY(QFileInfo::exists(program_->filePath("fns")));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TRecordingShell recording;
  shell = &recording;
  ConvertCommandTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ConvertCommandTest.moc"
