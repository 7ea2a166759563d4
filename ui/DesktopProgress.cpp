/*
 * Sends the batch's progress to the session bus as launcher-entry "Update" signals and, at the
 * end, as a desktop notification. Whether a bus is usable is decided once in the constructor and
 * kept in connected_, and Send and Finish return early without it. Show passes on only changed
 * percents, Finish fills the bar, hides it and may post a notification, and the destructor hides a
 * bar that is still visible. Messages that hide the bar, and the notification, are followed by a
 * blocking ping so they reach the bus before the program ends.
 */
#include "ui/DesktopProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include "platform/filemanager/MenuActions.h"
#include "ui/ProgramShell.h"

namespace {

const QString LauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

QString ApplicationUri() {
  return QStringLiteral("application://") + ApplicationId + QStringLiteral(".desktop");
}

// Waits until the bus has taken everything sent so far, so a message sent just before the
// program ends is not lost with the connection.
void Flush(QDBusConnection& bus) {
  const QDBusMessage ping = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
  // The reply is discarded. The 1000 ms timeout bounds how long the end of the program can be held
  // up when the bus does not answer.
  bus.call(ping, QDBus::Block, 1000);
}

}  // namespace

TDesktopProgress::TDesktopProgress() {
  // Without an address Qt might try to launch a bus of its own; there is simply none.
  connected_ = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
               QDBusConnection::sessionBus().isConnected();
}

TDesktopProgress::~TDesktopProgress() {
  // A bar left visible, for example after Show without Finish, is hidden here, and that Send also
  // flushes.
  if (visible_) Send(0, false);
}

void TDesktopProgress::Send(double progress, bool visible) {
  // Without a bus nothing is sent and visible_ keeps its old value, so the destructor never tries
  // to send either.
  if (!connected_) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(QStringLiteral("/com/sonivert/LauncherEntry"),
                                 LauncherEntryInterface, QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), progress);
  properties.insert(QStringLiteral("progress-visible"), visible);
  // The Update signal carries the URI first, then the property map, in that order.
  signal << ApplicationUri() << properties;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.send(signal);
  visible_ = visible;
  // Only hiding is flushed, because it happens at the end, just before the program may exit;
  // ordinary progress updates never block.
  if (!visible) Flush(bus);
}

void TDesktopProgress::Show(int percent) {
  if (percent == shown_) return;
  shown_ = percent;
  // shown_ starts at -1, so the first call always sends. Show(42) sends 0.42, and a second
  // Show(42) sends nothing.
  Send(percent / 100.0, true);
}

void TDesktopProgress::Finish(bool tell_user, const std::string& text) {
  // Without a bus the notification is skipped as well, not only the bar.
  if (!connected_) return;
  // The bar is shown full first, so the icon ends on 100% before it disappears. The second Send
  // leaves visible_ false, so the destructor sends nothing more.
  Send(1.0, true);
  Send(0.0, false);
  if (!tell_user) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  // The desktop-entry hint ties the notification to the program's desktop file.
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(ApplicationId));
  // The Notify arguments in order: application name, replaces id 0 for a new notification, icon
  // name, summary, body text, no actions, hints, and -1 for the server's default timeout.
  notify << QString::fromLatin1(ProgramCaption) << 0u << QString::fromLatin1(ApplicationId)
         << QString::fromLatin1(ProgramCaption) << QString::fromStdString(text) << QStringList()
         << hints << -1;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.send(notify);
  // The notification is often the program's last message, so the wait keeps it from being lost
  // when the connection closes.
  Flush(bus);
}
