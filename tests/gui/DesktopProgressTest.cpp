// The batch's progress on the desktop, seen on a private session bus: the launcher entry's
// bar and the notification that only a batch finishing unseen sends.
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "ui/DesktopProgress.h"

class DesktopProgressTest : public QObject {
  Q_OBJECT

  QProcess bus_;
  QProcess monitor_;
  QString seen_;

  int Count(const QString& text) const { return seen_.count(text); }

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        QStandardPaths::findExecutable("dbus-monitor").isEmpty())
      QSKIP("needs dbus-daemon and dbus-monitor");
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY(bus_.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
    // Read when the program first reaches for the session bus, which is after this.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    connect(&monitor_, &QProcess::readyReadStandardOutput, this,
            [this] { seen_ += QString::fromUtf8(monitor_.readAllStandardOutput()); });
    monitor_.start("dbus-monitor",
                   {"--address", address, "interface='com.canonical.Unity.LauncherEntry'",
                    "interface='org.freedesktop.Notifications'"});
    QTRY_VERIFY_WITH_TIMEOUT(seen_.contains("NameAcquired"), 10000);
  }

  void cleanupTestCase() {
    for (QProcess* process : {&monitor_, &bus_}) {
      process->kill();
      process->waitForFinished();
    }
  }

  void OnlyAnUnseenEndIsNotified() {
    {
      TDesktopProgress progress;
      progress.Show(40);
      progress.Show(40);  // unchanged: not sent again
      progress.Finish(false, "Job's Done!");
    }
    QTRY_COMPARE(Count("member=Update"), 3);
    QCOMPARE(Count("member=Notify"), 0);
    {
      TDesktopProgress progress;
      progress.Show(70);
      progress.Finish(true, "Job's Done!");
    }
    QTRY_COMPARE(Count("member=Notify"), 1);
    QCOMPARE(Count("member=Update"), 6);
    QVERIFY(seen_.contains("string \"Job's Done!\""));
    QVERIFY(seen_.contains("string \"application://sonivert-2003.desktop\""));
    // Every batch ends with the bar taken away.
    QCOMPARE(seen_.lastIndexOf("boolean false") > seen_.lastIndexOf("boolean true"), true);
  }

  void AWindowClosedMidBatchTakesTheBarAway() {
    const int before = Count("boolean false");
    {
      TDesktopProgress progress;
      progress.Show(10);
    }
    QTRY_COMPARE(Count("boolean false"), before + 1);
  }
};

QTEST_MAIN(DesktopProgressTest)
#include "DesktopProgressTest.moc"
