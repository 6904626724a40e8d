/*
 * Runs a private D-Bus daemon as a child process and checks what TDesktopBus sends over it. A fake
 * desktop sits on the bus under the connection name "desktop", while the object under test talks
 * through "program". Calls pass through the daemon and come back to the slots of FDesktop, which
 * append to two lists. Both ends live in this process, so the tests poll the lists with the event
 * loop running. The lists are not emptied between tests; each one is filled by a single test.
 */
#include "platform/desktopbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

// Stands for the desktop on a private session bus: the notification service,
// and a taskbar listening for progress.
class TFakeDesktop : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct TNotice
    {
        QString App, Summary, Body;
    };
    std::vector<TNotice> Notices;
    std::vector<std::pair<QString, QVariantMap>> Updates;

public Q_SLOTS:
    // The parameters together spell the D-Bus signature susssasa{sv}i, so dropping or reordering
    // an unused one changes what the object exports.
    uint Notify(
        const QString& app, uint, const QString&, const QString& summary, const QString& body, const QStringList&, const QVariantMap&, int)
    {
        Notices.push_back({app, summary, body});
        return uint(Notices.size());
    }
    void Update(const QString& entry, const QVariantMap& properties) { Updates.emplace_back(entry, properties); }
};

class TestDesktopBus : public QObject
{
    Q_OBJECT

    QProcess FDaemon;
    QString FAddress;
    TFakeDesktop FDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        // --nofork keeps the daemon as the very process QProcess can kill later; --print-address=1
        // writes the address to its standard output.
        FDaemon.start(
            QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(FDaemon.waitForStarted(), "dbus-daemon");
        // A started process has not yet printed its address, and waiting for a whole line avoids
        // reading half of it.
        QTRY_VERIFY(FDaemon.canReadLine());
        FAddress = QString::fromUtf8(FDaemon.readLine().trimmed());
        QDBusConnection desktop = QDBusConnection::connectToBus(FAddress, QStringLiteral("desktop"));
        QVERIFY(desktop.isConnected());
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &FDesktop, QDBusConnection::ExportAllSlots));
        // The empty service and path match the signal from any sender and any object.
        QVERIFY(desktop.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
            &FDesktop, SLOT(Update(QString, QVariantMap))));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        FDaemon.kill();
        FDaemon.waitForFinished();
    }

    void progressReachesTheTaskbar()
    {
        TDesktopBus bus(QDBusConnection::connectToBus(FAddress, QStringLiteral("program")));
        bus.ShowProgress(0.42, true);
        bus.ShowProgress(0, false);
        // Signals arrive asynchronously, so this waits for both.
        QTRY_COMPARE(FDesktop.Updates.size(), size_t(2));
        QCOMPARE(FDesktop.Updates[0].first, QStringLiteral("application://clipmill.desktop"));
        QCOMPARE(FDesktop.Updates[0].second.value(QStringLiteral("progress")).toDouble(), 0.42);
        QCOMPARE(FDesktop.Updates[0].second.value(QStringLiteral("progress-visible")).toBool(), true);
        QCOMPARE(FDesktop.Updates[1].second.value(QStringLiteral("progress-visible")).toBool(), false);
    }

    void endOfARunIsNotified()
    {
        TDesktopBus bus(QDBusConnection::connectToBus(FAddress, QStringLiteral("program")));
        bus.Notify(QStringLiteral("Conversion finished"), QStringLiteral("3 converted, 2 failed"));
        QTRY_COMPARE(FDesktop.Notices.size(), size_t(1));
        QCOMPARE(FDesktop.Notices[0].App, QStringLiteral("Zavo Clipmill"));
        QCOMPARE(FDesktop.Notices[0].Summary, QStringLiteral("Conversion finished"));
        QCOMPARE(FDesktop.Notices[0].Body, QStringLiteral("3 converted, 2 failed"));
    }

    void withoutABusNothingHappens()
    {
        // With no socket at that path the connection object exists but is not connected; the test
        // passes when both calls simply return.
        TDesktopBus bus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
        bus.ShowProgress(0.5, true);
        bus.Notify(QStringLiteral("a"), QStringLiteral("b"));
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopBus)
#include "tst_desktopbus.moc"
