#pragma once

// The run's progress and end shown by the desktop, over the session bus.

#include <QDBusConnection>
#include <QString>

// What the desktop shows of a run outside the window: the progress on the
// program's taskbar entry and a notification at the end. Both go over the
// session bus; without one they are silently absent.
class TDesktopBus
{
public:
    // The desktop entry that taskbars match the progress to.
    static constexpr const char* DesktopEntry = "clipmill.desktop";

    explicit TDesktopBus(QDBusConnection Bus = QDBusConnection::sessionBus());

    // Progress is 0..1; a hidden progress clears the entry's bar.
    void ShowProgress(double Progress, bool Visible);
    void Notify(const QString& Summary, const QString& Body);

private:
    QDBusConnection FBus;
};
