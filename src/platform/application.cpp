/*
 * Sets up the application object and turns errors into message boxes. The constructor installs the
 * fonts, the hook for programs that fail to start and the accessibility factory; notify() then
 * catches exceptions that leave event handlers and shows them. The title lives in a static store,
 * so the boxes can read it without an application object.
 */
#include "platform/application.h"

#include "core/DosCommand.h"
#include "core/exceptions.h"
#include "platform/accessible.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"

#include <algorithm>

namespace {
QString& titleStore()
{
    static QString title;
    return title;
}
} // namespace

QPoint KeptInArea(const QPoint& at, const QSize& size, const QRect& area)
{
    if (!area.isValid())
        return at;
    // With an area 1920 wide from 0, a box 300 wide asked for at 1800 moves to 1620. The left and
    // top limits are applied last, so an oversized box starts at the area's corner.
    return QPoint(std::max(std::min(at.x(), area.right() + 1 - size.width()), area.left()),
        std::max(std::min(at.y(), area.bottom() + 1 - size.height()), area.top()));
}

QString ApplicationTitle()
{
    return titleStore();
}

void SetApplicationTitle(const QString& title)
{
    titleStore() = title;
}

QString ErrorBoxText(const QString& message)
{
    // Compares character codes: "Disk full" gains a full stop, while "Done!" and "Done." stay as
    // they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const std::exception& error)
{
    QString message;
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        message = own->Message();
    else
        message = QString::fromLocal8Bit(error.what());
    MessageBox(QApplication::activeWindow(), ErrorBoxText(message), ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void InstallFailedStartBox()
{
    TDosCommand::SetFailedStartHook([](const QString& commandLine, const QString& program, TStartFailure why) {
        const QString text = why == TStartFailure::NotExecutable ? program + QStringLiteral(" is not executable.")
                                                                 : commandLine + QStringLiteral(" doesn't exist.");
        MessageBox(nullptr, text, ApplicationTitle(), MB_OK | MB_ICONSTOP);
    });
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    InstallFontSubstitutes();
    InstallFailedStartBox();
    // Before a screen reader's first question, which asks for the application.
    InstallPlatformAccessibility();
}

TApplication::~TApplication()
{
    // Removed before the base class is torn down, since the hook shows a box.
    TDosCommand::SetFailedStartHook(nullptr);
}

TApplication* TApplication::Instance()
{
    return dynamic_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::SetTitle(const QString& title)
{
    FTitle = title;
    SetApplicationTitle(title);
    setApplicationName(title);
}

void TApplication::ShowException(const std::exception& error)
{
    ShowErrorBox(error);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // Reached after an exception was shown: the event counts as not handled.
    return false;
}
