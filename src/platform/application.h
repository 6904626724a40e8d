#pragma once

// The application object (TApplication): title, error box, failed-start box.

#include <QApplication>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <exception>

// The application object: its title (the caption of the program's own message
// boxes), the box for a command that cannot be started, and the error box for
// an exception that leaves an event handler, after which the program goes on.
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* Instance();

    QString Title() const { return FTitle; }
    void SetTitle(const QString& title);

    // Shows an exception in the error box.
    void ShowException(const std::exception& error);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString FTitle;
};

// The title of the running application ("Zavo Clipmill" once set), usable
// when no TApplication exists, as in unit tests.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// Where a window of `size` meant to go at `at` is placed: there, unless that
// puts part of it outside `area` (the screen's free area); then it moves in,
// and a window larger than the area keeps its top-left corner in view, where
// its title bar and first controls are.
QPoint KeptInArea(const QPoint& at, const QSize& size, const QRect& area);

// The error box's text: the message, with a period added when its last
// character sorts after ".".
QString ErrorBoxText(const QString& message);

// Shows an exception in the error box (caption: the application title; error
// icon; one OK button). Works with or without a TApplication.
void ShowErrorBox(const std::exception& error);

// Runs fn; an exception that leaves it is shown in the error box. For code
// that is reached outside an event handler (direct calls in tests, start-up).
template<typename Fn> void GuardedCall(Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

// Makes a command that cannot be started show a stop box (caption: the
// application title): "<command line> doesn't exist.", or "<program> is not
// executable." for a program file that may not be run. The application does
// this when it is made.
void InstallFailedStartBox();
