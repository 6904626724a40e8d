/*
 * Sends a run's progress and notifications as D-Bus messages over one held connection, without
 * waiting for replies and doing nothing while it is not connected.
 */
#include "platform/desktopbus.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <utility>

TDesktopBus::TDesktopBus(QDBusConnection Bus)
    : FBus(std::move(Bus))
{
}

void TDesktopBus::ShowProgress(double Progress, bool Visible)
{
    if (!FBus.isConnected())
        return;
    // A signal is broadcast, so the entry named in its first argument tells taskbars whose
    // progress this is.
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/zavo/clipmill"), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("progress"), Progress},
        {QStringLiteral("progress-visible"), Visible},
    };
    signal << QString(QStringLiteral("application://") + QLatin1String(DesktopEntry)) << properties;
    FBus.send(signal);
}

void TDesktopBus::Notify(const QString& Summary, const QString& Body)
{
    if (!FBus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("clipmill")}};
    // Argument order and types must match the interface's signature, hence the unsigned 0, which
    // replaces no earlier notification; -1 leaves the timeout to the server.
    call << QStringLiteral("Zavo Clipmill") << 0u << QStringLiteral("clipmill") << Summary << Body << QStringList() << hints << -1;
    // Nobody waits for the answer.
    FBus.send(call);
}
