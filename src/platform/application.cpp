#include "platform/application.h"

#include "platform/exceptions.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"

#include <QEventLoop>

namespace {
QString& titleStore()
{
    static QString title;
    return title;
}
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

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    InstallFontSubstitutes();
}

TApplication::~TApplication() = default;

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

void TApplication::ProcessMessages()
{
    processEvents(QEventLoop::AllEvents);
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
    return false;
}
