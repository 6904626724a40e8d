#pragma once

// The hint machinery: the hint window, the hint manager and where a hint is shown.

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// The window that shows a hint: a borderless pop-up, shown topmost without
// taking the focus. Subclasses change how it is sized, placed and painted.
class THintWindow : public QWidget
{
public:
    THintWindow();

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode mode) { FBiDiMode = mode; }
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }

    TFont Font;
    TColor Color = clInfoBk;

    // The rectangle (origin 0, 0) the hint needs, its text wrapped at maxWidth.
    virtual TRect CalcHintRect(int maxWidth, const QString& hint);
    // Shows hint; rect is the proposed screen rectangle from CalcHintRect
    // placed below the cursor.
    virtual void ActivateHint(const TRect& rect, const QString& hint);
    void ReleaseHint() { hide(); }

    // The window's picture as Paint draws it, for the screen and for tests.
    QImage Render();

protected:
    virtual void Paint(TCanvas& canvas);
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
    TBiDiMode FBiDiMode = bdLeftToRight;
};

using THintWindowFactory = std::function<THintWindow*()>;

// What is known about a hint about to be shown; OnShowHint may change it.
struct THintInfo
{
    QWidget* HintControl = nullptr;
    QPoint HintPos; // screen point the proposed rectangle starts at
    int HintMaxWidth = 0; // wrap width of the proposed rectangle
    QRect CursorRect; // the hint stays while the cursor is inside (control coordinates)
    QPoint CursorPos; // control coordinates
    int HideTimeout = 0; // ms
};

using TShowHintEvent = TEvent<QString& /*HintStr*/, bool& /*CanShow*/, THintInfo& /*HintInfo*/>;

// A control's own source of hints that depend on the point, such as the rows
// of a list. pos and cursorRect are in the coordinates of the control the
// provider is set on (a move over a child, such as a scroll area's viewport,
// is mapped). Returns false for no hint there; cursorRect is where the same
// hint stays. Asked on every mouse move over the control and again when the
// hint is due.
using THintProvider = std::function<bool(const QPoint& pos, QString& hint, QRect& cursorRect)>;

// The hint text of a control (its tool tip) and whether it shows hints
// (inherited from the parent until set).
void SetControlHint(QWidget* control, const QString& hint);
QString ControlHint(QWidget* control);
void SetControlShowHint(QWidget* control, bool show);
bool ControlShowHint(QWidget* control);
// Installs (or with an empty function removes) a control's point-dependent hints.
void SetHintProvider(QWidget* control, THintProvider provider);

// The cursor position and the screen the hint machinery works with; a test
// seam replaces both while it lives.
QPoint HintCursorPos();
QRect HintScreenRect(const QPoint& at);
class THintScreenSeam
{
public:
    THintScreenSeam(const QPoint& cursor, const QRect& screen);
    ~THintScreenSeam();
    THintScreenSeam(const THintScreenSeam&) = delete;
    THintScreenSeam& operator=(const THintScreenSeam&) = delete;
};

// The application's hint machinery: watches the mouse over every window,
// finds the control under it that has a hint, and after a pause shows the
// hint in a window of the current hint window class.
class THintManager : public QObject, public TObject
{
public:
    static THintManager* Instance();

    void SetHintWindowClass(THintWindowFactory factory);
    // Turning hints off drops the hint window; turning them on makes a new
    // one of the current class.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool show);

    int HintPause = 500;
    int HintShortPause = 50;
    int HintHidePause = 2500;
    TShowHintEvent OnShowHint;

    THintWindow* HintWindow() const { return FWindow; }
    QWidget* HintControl() const { return FHintControl; }
    bool HintVisible() const { return FWindow && FWindow->isVisible(); }

    // Shows at once the hint for a point of a widget, as the pause's end
    // does; false when there is none to show.
    bool ActivateHint(QWidget* widget, const QPoint& local);
    // Hides the hint and forgets that one was showing.
    void CancelHint();
    // The pause until the next hint appears, or -1 when none is due;
    // the time until the shown hint goes, or -1.
    int PendingShowPause() const { return FShowTimer.isActive() ? FShowTimer.interval() : -1; }
    int PendingHidePause() const { return FHideTimer.isActive() ? FHideTimer.interval() : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THintManager();
    void mouseMoved(QWidget* widget, const QPoint& local);
    void pauseEnded();
    void hideHint();
    void ensureWindow();

    THintWindowFactory FFactory;
    QPointer<THintWindow> FWindow;
    QPointer<QWidget> FHintControl;
    QRect FCursorRect; // screen coordinates
    QPointer<QWidget> FLastWidget;
    QPoint FLastLocal;
    bool FShowHint = true;
    bool FHintActive = false;
    QTimer FShowTimer;
    QTimer FHideTimer;
};

// The control whose hint counts at a point of a widget (the widget or the
// nearest parent with a hint or a provider), its text and where it stays.
struct TFoundHint
{
    QWidget* Control = nullptr;
    QString Text;
    QRect CursorRect; // control coordinates
};
std::optional<TFoundHint> FindHint(QWidget* widget, const QPoint& local);
