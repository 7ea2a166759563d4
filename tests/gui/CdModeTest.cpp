// Mode "r" in the main window, on the offscreen platform: what CD mode locks, and the track
// rows listed from a CD image made here (silent sectors with a cue sheet).
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "tests/gui/RecordingShell.h"
#include "ui/AddFileDlg.h"
#include "ui/CdTrackList.h"

namespace {

// Set in main before any test runs; each test's init clears what it recorded, so Messages and
// Terminated() only reflect the current test.
TRecordingShell* shell = nullptr;
// A raw CD sector holds 2352 bytes, and 75 sectors make one second of audio.
constexpr qint64 SectorBytes = 2352;

// A disc of two audio tracks, 61 s and one sector, and a data track at its end.
QString MakeMixedImage(const QTemporaryDir& dir) {
  // 75 * 61 = 4575 sectors is exactly 61 s; the second track is a single sector; the last 30 are
  // the data track.
  const qint64 sectors[] = {75 * 61, 1, 30};
  QFile bin(dir.filePath("disc.bin"));
  // An empty return means the image could not be written; the test checks for this before using
  // the path.
  if (!bin.open(QIODevice::WriteOnly)) return {};
  QString cue = "FILE \"disc.bin\" BINARY\n";
  qint64 start = 0;
  for (int t = 0; t < 3; ++t) {
    // Audio tracks are zero bytes, so silence; the data track is filled with 'Z' so its bytes
    // differ from the audio.
    bin.write(QByteArray(sectors[t] * SectorBytes, t == 2 ? 'Z' : '\0'));
    // INDEX times are minutes:seconds:frames, with 4500 sectors per minute; track 2 starts at
    // sector 4575, which gives 01:01:00, and track 3 at 4576, which gives 01:01:01.
    cue += QString("  TRACK %1 %2\n    INDEX 01 %3:%4:%5\n")
               .arg(t + 1, 2, 10, QChar('0'))
               .arg(t == 2 ? "MODE1/2352" : "AUDIO")
               .arg(start / 4500, 2, 10, QChar('0'))
               .arg(start / 75 % 60, 2, 10, QChar('0'))
               .arg(start % 75, 2, 10, QChar('0'));
    start += sectors[t];
  }
  QFile sheet(dir.filePath("disc.cue"));
  if (!sheet.open(QIODevice::WriteOnly)) return {};
  sheet.write(cue.toUtf8());
  // The cue sheet, not the .bin, is what ListCDTracksOf is given.
  return sheet.fileName();
}

}  // namespace

class CdModeTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> program_;

  std::unique_ptr<TFormDlg> NewCDForm() {
    // The program folder is passed with a trailing slash; each form gets its own empty temporary
    // folder.
    auto form = std::make_unique<TFormDlg>((program_->path() + "/").toStdString());
    form->EnterCDMode();
    return form;
  }

 private slots:
  void init() {
    shell->Reset();
    program_ = std::make_unique<QTemporaryDir>();
    // CDDrive is global and outlives a form, so it is put back to 0 before every test.
    CDDrive = 0;
  }

  void cdModeLocksAddingAndTheLocation() {
    auto form = NewCDForm();
    QVERIFY(form->CDMode);
    QVERIFY(!form->BtnAdd->isEnabled());
    QVERIFY(!form->RadioDefault->isEnabled());
    QVERIFY(!form->RadioReplace->isEnabled());
    QVERIFY(form->RadioSpecify->isChecked());
    QVERIFY(form->RadioSpecify->isEnabled());
    QVERIFY(form->BtnOpen->isEnabled());
    // Neither the Insert key nor files dropped from a file manager add anything.
    bool opened = false;
    form->OpenDlg = [&] {
      opened = true;
      return QStringList{};
    };
    form->LVFilesKeyDown(Qt::Key_Insert);
    QVERIFY(!opened);
    // The file does not exist, and even so no row appears.
    form->AddFiles({program_->filePath("dropped.wav")});
    QCOMPARE(form->LVFiles->RowCount(), 0);
  }

  void drivesThatCannotBeFound_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");
    // An empty argument gets its own message; every other unusable argument gets the same one.
    QTest::newRow("none") << ""
                          << "No CD drive was specified.";
    QTest::newRow("a digit") << "5"
                             << "Can not locate the CD drive.";
    QTest::newRow("a question mark") << "?"
                                     << "Can not locate the CD drive.";
    QTest::newRow("a letter no drive bears") << "Z:"
                                             << "Can not locate the CD drive.";
    QTest::newRow("a missing image") << "/nowhere/disc.cue"
                                     << "Can not locate the CD drive.";
  }

  void drivesThatCannotBeFound() {
    QFETCH(QString, argument);
    QFETCH(QString, message);
    auto form = NewCDForm();
    form->ListCDTracksOf(argument.toStdString());
    // Exactly one message is shown for each failure.
    QCOMPARE(shell->Messages, QStringList{message});
    QCOMPARE(form->LVFiles->RowCount(), 0);
    QVERIFY(form->CDMode);
    // A failed lookup neither leaves CD mode nor ends the program.
    QVERIFY(!shell->Terminated());
  }

  void tracksOfAnImageBecomeRows() {
    auto form = NewCDForm();
    const QString image = MakeMixedImage(*program_);
    QVERIFY(!image.isEmpty());
    form->ListCDTracksOf(image.toStdString());
    QVERIFY(shell->Messages.isEmpty());
    QVERIFY(CDDrive >= 0);
    const std::vector<TListRow> rows = form->LVFiles->Rows();
    QCOMPARE(rows.size(), std::size_t(3));
    const char* captions[] = {"Track 01", "Track 02", "Track 03"};
    // 4575 sectors show as 01:01; a single sector is shorter than a second and shows 00:00; the
    // data track is marked instead of being timed as audio.
    const char* lengths[] = {"01:01", "00:00", "00:00(data)"};
    for (int t = 0; t < 3; ++t) {
      QCOMPARE(rows[t].Caption, std::string(captions[t]));
      QCOMPARE(rows[t].Duration(), std::string(lengths[t]));
      // A track's path is its zero-based number written as text.
      QCOMPARE(rows[t].Path(), std::to_string(t));
      // The tag fields are concatenated, so one empty result shows that all five are empty.
      QCOMPARE(
          rows[t].Album() + rows[t].Artist() + rows[t].Comment() + rows[t].Genre() + rows[t].Year(),
          std::string());
      QCOMPARE(rows[t].ImageIndex, CDTrackImage);
    }
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TRecordingShell recording;
  shell = &recording;
  CdModeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "CdModeTest.moc"
