// The conversion window on the offscreen platform: its captions and controls, how often it
// paints its progress, and the close box acting as "Abort" while a batch runs.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <vector>

#include "app/Application.h"
#include "bindings/VorbisDll.h"
#include "ui/ConvertDlg.h"

// The values a widget showed each time it was painted.
class PaintLog : public QObject {
 public:
  // Records the bar's value at each paint event, which shows how many paints happened and what
  // they displayed.
  explicit PaintLog(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
  std::vector<int> Shown;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Shown.push_back(bar_->value());
    // Returning false lets the paint go ahead as usual.
    return false;
  }

 private:
  QProgressBar* bar_;
};

class ConvertDlgTest : public QObject {
  Q_OBJECT

  QStringList messages_;
  // Checks every 10 ms for a modal message box, because the batch shows its boxes while the test
  // is waiting inside ConvertList.
  QTimer answerer_;

  // Answers every message box as a user would, keeping its text.
  void AnswerMessageBoxes() {
    connect(&answerer_, &QTimer::timeout, this, [this] {
      // Only message boxes are answered; any other modal window is left alone.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_ << box->text();
        box->accept();
      }
    });
    answerer_.start(10);
  }

  // OGG output without its encoder module is an error that stops the batch.
  void StartBatchStoppedByAnError(TFormConvert& form, const QTemporaryDir& dir) {
    const QString source = dir.filePath("in.wav");
    // sox makes a 1 s, 8 kHz mono 16-bit sine wave as the source; the test fails if sox cannot
    // run.
    QVERIFY(std::system(("sox -n -r 8000 -c 1 -b 16 " + source.toStdString() + " synth 1 sine 440")
                            .c_str()) == 0);
    // Points the Vorbis module at a file that does not exist, so OGG output cannot start.
    VorbisDll().SetPath(dir.filePath("missing/Vorbis.so").toStdString());
    TListRow row;
    row.SubItems[1] = source.toStdString();
    // No folder is given and replace is off; the call returns only after the batch has stopped.
    form.ConvertList(TAudioFormat::OGG, "", false, {row});
  }

 private slots:
  void init() {
    messages_.clear();
    // AbortRequested is global, so an abort from the close box in one test must not carry over to
    // the next.
    AbortRequested = false;
    AnswerMessageBoxes();
  }

  void showsTheControlsAndCaptions() {
    TFormConvert form;
    QCOMPARE(form.windowTitle(), QString("Conversion in  Progress..."));
    QCOMPARE(form.size(), QSize(328, 245));
    QCOMPARE(form.findChild<QPushButton*>("BtnMin")->text(), QString("Background"));
    QCOMPARE(form.findChild<QPushButton*>("BtnCancel")->text(), QString("Abort"));
    QCOMPARE(form.findChild<QGroupBox*>("GB1")->title(), QString("Current File Progress"));
    QVERIFY(form.findChild<QLineEdit*>("EditFP")->isReadOnly());

    // With 8 files, one of them done and the current one at 42%, the overall figure is (1 * 100 +
    // 42) / 8 = 17.75, which shows as 17.
    form.Batch().FileCount = 8;
    form.Batch().FileIndex = 1;
    form.Batch().ShowProgress(42);
    QCOMPARE(form.findChild<QProgressBar*>("FP")->value(), 42);
    QCOMPARE(form.findChild<QProgressBar*>("TP")->value(), 17);
    QCOMPARE(form.findChild<QGroupBox*>("GB2")->title(), QString("Overall Progress [17%]"));
    // The program's title shows the progress at once, while the window keeps its caption until it
    // is sent to the background.
    QCOMPARE(ProgramShell().Title(), std::string("42% - 17%."));
    QCOMPARE(form.windowTitle(), QString("Conversion in  Progress..."));
    form.BtnMinClick();
    QCOMPARE(form.windowTitle(), QString("42% - 17%."));
    // At 50%, (100 + 50) / 8 = 18.75 gives 18.
    form.Batch().ShowProgress(50);
    QCOMPARE(form.windowTitle(), QString("50% - 18%."));
    form.showNormal();
    QCOMPARE(form.windowTitle(), QString("Conversion in  Progress..."));
  }

  // A step of a batch is far shorter than a paint of the bars, so steps only set the values;
  // the window paints them when it handles its events, at most every 40 ms, and the last
  // value is always painted in the end.
  void progressIsPaintedWhenTheWindowHandlesItsEventsNotOnEveryStep() {
    TFormConvert form;
    // Paint events arrive only once the window is exposed; before that the log would stay empty.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* bar = form.findChild<QProgressBar*>("FP");
    PaintLog log(bar);
    form.Batch().FileCount = 1;
    QElapsedTimer clock;
    clock.start();
    for (int percent = 1; percent <= 100; ++percent) {
      form.Batch().ShowProgress(percent);
      QCOMPARE(bar->value(), percent);
      form.ProcessMessages();
    }
    const qint64 elapsed = clock.elapsed();
    // Allows at most one paint per 40 ms plus two; a 200 ms loop, for example, allows 7.
    QVERIFY2(log.Shown.size() <= std::size_t(2 + elapsed / 40),
             qPrintable(QString("%1 paints in %2 ms").arg(log.Shown.size()).arg(elapsed)));
    // Waiting longer than 40 ms lets the paint of the last value fall due.
    QTest::qWait(50);
    form.ProcessMessages();
    QVERIFY(!log.Shown.empty());
    QCOMPARE(log.Shown.back(), 100);
  }

  void closeBoxActsAsAbortAndTheWindowStaysUntilTheBatchEnds() {
    QTemporaryDir dir;
    const QString source = dir.filePath("long.wav");
    // 5 s of 16-bit stereo at 44.1 kHz is 44100 * 2 * 2 = 176400 bytes per second, after a 44-byte
    // header.
    QVERIFY(std::system(("sox -n -r 44100 -c 2 -b 16 " + source.toStdString() + " synth 5 sine 440")
                            .c_str()) == 0);
    QVERIFY(QDir(dir.path()).mkdir("out"));
    TFormConvert form;
    bool visible_after_close = false;
    // Runs once ConvertList is handling events, so the close box is pressed while the batch is
    // under way.
    QTimer::singleShot(0, &form, [&] {
      form.close();
      visible_after_close = form.isVisible();
    });
    TListRow row;
    row.SubItems[1] = source.toStdString();
    form.ConvertList(TAudioFormat::WAV, dir.filePath("out").toStdString(), false, {row});
    QVERIFY(visible_after_close);
    // The batch still ends with its closing message after it is aborted.
    QCOMPARE(messages_, QStringList{"Job's Done!"});
    // An output shorter than the full 5 s shows that the conversion stopped partway.
    QVERIFY(QFileInfo(dir.filePath("out/long.wav")).size() < 44 + 5 * 176400);
    QVERIFY(!form.isVisible());
    QVERIFY(ProgramShell().Terminated());
  }

  void anErrorStopsTheBatchAndThenTheCloseBoxEndsTheProgram() {
    QTemporaryDir dir;
    TFormConvert form;
    StartBatchStoppedByAnError(form, dir);
    QCOMPARE(messages_.size(), 1);
    // The error stops the batch as its only message, and the window stays open afterwards.
    QVERIFY(messages_[0].startsWith("OGG output is not available"));
    QVERIFY(form.isVisible());
    form.close();
    QVERIFY(!form.isVisible());
  }

  void unattendedAnErrorEndsTheProgramOnceItsBoxHasClosed() {
    // Set for this batch only and removed once ConvertList returns.
    qputenv("SONIVERT_MESSAGE_TIMEOUT", "0");
    QTemporaryDir dir;
    TFormConvert form;
    StartBatchStoppedByAnError(form, dir);
    qunsetenv("SONIVERT_MESSAGE_TIMEOUT");
    QVERIFY(!form.isVisible());
    QVERIFY(ProgramShell().Terminated());
  }
};

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  ConvertDlgTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ConvertDlgTest.moc"
