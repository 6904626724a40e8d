/*
 * Watches the application's events, finds which widget's hint applies under the mouse and shows it
 * in one pop-up after a pause. A mouse move goes from eventFilter to mouseMoved, which looks up
 * the hint area with FindHint and starts the show timer. When that runs out, pauseEnded calls
 * ActivateHint, which asks FindHint again, lets OnShowHint change the outcome, then sizes and
 * shows the window and starts the hide timer. The hint data stays on the widgets themselves, as a
 * tool tip, a dynamic property and a child object holding the provider.
 */
#include "platform/hints.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
const char* const ShowHintProperty = "clipmillShowHint";
constexpr int CursorHeight = 20; // the proposed rectangle starts below the cursor

struct TScreenSeam
{
    QPoint Cursor;
    QRect Screen;
};
// There is one slot: a second seam overwrites the first, and the end of either brings back the
// real cursor and screen.
std::optional<TScreenSeam> GScreenSeam;

// Keeps a control's hint provider; dies with the control.
class THintProviderHolder : public QObject
{
public:
    THintProviderHolder(QWidget* control, THintProvider provider)
        : QObject(control)
        , Provider(std::move(provider))
    {
        // The class has no Q_OBJECT macro, so findChild cannot tell it from other QObjects by
        // type; the name identifies it and must match the one in providerOf.
        setObjectName(QStringLiteral("clipmillHintProvider"));
    }
    THintProvider Provider;
};

THintProviderHolder* providerOf(QWidget* control)
{
    // A search through all descendants could return the provider of a nested control instead of
    // this control's own.
    return control->findChild<THintProviderHolder*>(QStringLiteral("clipmillHintProvider"), Qt::FindDirectChildrenOnly);
}

// A control that has a hint needs the machinery to be watching, so that the
// toolkit's own tool tips never show instead.
void ensureMachinery()
{
    // The manager's constructor installs its event filter on qApp, so it must not be made before
    // the application object exists.
    if (qApp)
        THintManager::Instance();
}

TBiDiMode bidiModeOf(const QWidget* control)
{
    return control->layoutDirection() == Qt::RightToLeft ? bdRightToLeft : bdLeftToRight;
}
} // namespace

// ---------------------------------------------------------------------------

void SetControlHint(QWidget* control, const QString& hint)
{
    ensureMachinery();
    control->setToolTip(hint);
    // A screen reader reads the hint as the control's description.
    control->setAccessibleDescription(hint);
}

QString ControlHint(QWidget* control)
{
    return control->toolTip();
}

void SetControlShowHint(QWidget* control, bool show)
{
    control->setProperty(ShowHintProperty, show);
}

bool ControlShowHint(QWidget* control)
{
    // The nearest widget with the property set decides, so a false on a panel overrides a true on
    // its window. The walk ends at the window: a dialog does not inherit from the window that owns
    // it, and with nothing set the answer is false.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant value = w->property(ShowHintProperty);
        if (value.isValid())
            return value.toBool();
        if (w->isWindow())
            break;
    }
    return false;
}

void SetHintProvider(QWidget* control, THintProvider provider)
{
    ensureMachinery();
    THintProviderHolder* holder = providerOf(control);
    if (!provider) {
        // Deleting a null holder does nothing, so removing a provider that was never set is
        // allowed.
        delete holder;
        return;
    }
    if (holder)
        holder->Provider = std::move(provider);
    else
        new THintProviderHolder(control, std::move(provider));
}

std::optional<TFoundHint> FindHint(QWidget* widget, const QPoint& local)
{
    QPoint pos = local;
    // The search climbs from the widget to its window, and the first widget with a provider or a
    // hint text settles it. A provider that declines, or a hint that is switched off, ends the
    // search with nothing; a parent's hint is not used instead.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (THintProviderHolder* holder = providerOf(w)) {
            // The rectangle starts as the whole control, so a provider that leaves it alone gets
            // one hint area for all of it.
            TFoundHint found{w, QString(), w->rect()};
            if (!holder->Provider(pos, found.Text, found.CursorRect) || found.Text.isEmpty() || !ControlShowHint(w))
                return std::nullopt;
            return found;
        }
        const QString hint = ControlHint(w);
        if (!hint.isEmpty()) {
            if (!ControlShowHint(w))
                return std::nullopt;
            return TFoundHint{w, hint, w->rect()};
        }
        if (w->isWindow())
            break;
        // The point is kept in the coordinates of the widget being asked. For a viewport at (1, 1)
        // in its list, (10, 5) becomes (11, 6) before the list's provider sees it.
        pos = w->mapToParent(pos);
    }
    return std::nullopt;
}

QPoint HintCursorPos()
{
    return GScreenSeam ? GScreenSeam->Cursor : QCursor::pos();
}

QRect HintScreenRect(const QPoint& at)
{
    if (GScreenSeam)
        return GScreenSeam->Screen;
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

THintScreenSeam::THintScreenSeam(const QPoint& cursor, const QRect& screen)
{
    GScreenSeam = TScreenSeam{cursor, screen};
}

THintScreenSeam::~THintScreenSeam()
{
    GScreenSeam.reset();
}

// ---------------------------------------------------------------------------

THintWindow::THintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    , Font(TFont::FromQFont(QApplication::font("QTipLabel"), clInfoText))
{
    // Showing the hint must not take activation from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void THintWindow::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    setWindowTitle(caption);
    update();
}

TRect THintWindow::CalcHintRect(int maxWidth, const QString& hint)
{
    // The one-pixel picture only gives the canvas something to measure on; DT_CALCRECT works out
    // the size without drawing.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = Font;
    TRect r = Rect(0, 0, maxWidth, 0);
    canvas.DrawText(
        hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | (UseRightToLeftAlignment() ? DT_RIGHT | DT_RTLREADING : 0u));
    // Room for the margins Paint leaves: 4 pixels at each side, 2 above and below. Text of 100 by
    // 16 gives a window of 108 by 20. Paint must use the same margins and text flags, or the lines
    // could wrap differently from what was measured.
    r.Right += 8;
    r.Bottom += 4;
    return r;
}

void THintWindow::ActivateHint(const TRect& rect, const QString& hint)
{
    SetCaption(hint);
    QRect r = rect.ToQRect();
    const QRect screen = HintScreenRect(r.topLeft());
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    // A hint that would run off the bottom goes above the cursor. With the cursor at y 1070 the
    // proposed top is 1090, so the bottom edge becomes 1090 - 20 - 1 = 1069, just clear of the
    // cursor point.
    if (r.bottom() > screen.bottom())
        r.moveBottom(r.top() - CursorHeight - 1);
    // The left and top edges are applied last, so a hint larger than the screen keeps the start of
    // its text in view.
    r.moveLeft(std::max(r.left(), screen.left()));
    r.moveTop(std::max(r.top(), screen.top()));
    setGeometry(r);
    show();
    raise();
    update();
}

void THintWindow::Paint(TCanvas& canvas)
{
    const TRect client = Rect(0, 0, width(), height());
    canvas.Brush.Color = Color;
    canvas.FillRect(client);
    canvas.Brush.Color = clWindowFrame;
    canvas.FrameRect(client);
    canvas.Font = Font;
    canvas.Brush.Style = bsClear;
    TRect text = Rect(4, 2, client.Right - 4, client.Bottom - 2);
    canvas.DrawText(FCaption, text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | (UseRightToLeftAlignment() ? DT_RIGHT | DT_RTLREADING : 0u));
}

QImage THintWindow::Render()
{
    // A window with no size yet still gets a picture of at least one pixel to paint on.
    QImage image = NewPicture(QSize(std::max(1, width()), std::max(1, height())), devicePixelRatioF(), QImage::Format_RGB32);
    image.fill(ToQColor(Color));
    TCanvas canvas(&image);
    Paint(canvas);
    return image;
}

void THintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

// ---------------------------------------------------------------------------

THintManager* THintManager::Instance()
{
    // Lives as long as the process: the hint window must not outlive the
    // application's teardown of its windows in the wrong order.
    static THintManager* instance = new THintManager;
    return instance;
}

THintManager::THintManager()
{
    FShowTimer.setSingleShot(true);
    FHideTimer.setSingleShot(true);
    QObject::connect(&FShowTimer, &QTimer::timeout, this, [this] { pauseEnded(); });
    QObject::connect(&FHideTimer, &QTimer::timeout, this, [this] { hideHint(); });
    qApp->installEventFilter(this);
}

// The factory is used when the next window is made; a window that already exists stays until
// SetShowHint(false) deletes it.
void THintManager::SetHintWindowClass(THintWindowFactory factory)
{
    FFactory = std::move(factory);
}

void THintManager::SetShowHint(bool show)
{
    if (show == FShowHint)
        return;
    FShowHint = show;
    if (show) {
        ensureWindow();
    } else {
        CancelHint();
        // FWindow is a QPointer and turns null here, which is how ensureWindow knows to build a
        // new one.
        delete FWindow.data();
    }
}

void THintManager::ensureWindow()
{
    if (!FWindow)
        FWindow = FFactory ? FFactory() : new THintWindow;
}

// Leaves FHintActive and FHintControl as they are: the next area can then use the short pause, and
// a hint that timed out does not return while the cursor stays in its area. CancelHint clears
// both.
void THintManager::hideHint()
{
    FHideTimer.stop();
    if (FWindow)
        FWindow->ReleaseHint();
}

void THintManager::CancelHint()
{
    FShowTimer.stop();
    hideHint();
    FHintActive = false;
    FHintControl = nullptr;
    FCursorRect = QRect();
}

bool THintManager::ActivateHint(QWidget* widget, const QPoint& local)
{
    if (!FShowHint || !widget)
        return false;
    const std::optional<TFoundHint> found = FindHint(widget, local);
    if (!found) {
        hideHint();
        return false;
    }
    QWidget* control = found->Control;
    const QPoint cursor = widget->mapToGlobal(local);
    THintInfo info;
    info.HintControl = control;
    info.CursorRect = found->CursorRect;
    info.CursorPos = control->mapFromGlobal(cursor);
    info.HintPos = cursor + QPoint(0, CursorHeight);
    info.HintMaxWidth = HintScreenRect(cursor).width();
    info.HideTimeout = HintHidePause;
    QString text = found->Text;
    bool canShow = true;
    // Handlers may change the text, refuse the hint or alter the position, wrap width, area and
    // timeout, so everything below reads these values and not those found earlier.
    Raise(OnShowHint, this, text, canShow, info);

    // Recorded even when the hint is refused, so that further moves inside the area do not start
    // the pause again.
    FHintControl = control;
    // Kept in screen coordinates because mouseMoved compares it with the global cursor position.
    FCursorRect = QRect(control->mapToGlobal(info.CursorRect.topLeft()), info.CursorRect.size());
    if (!canShow || text.isEmpty()) {
        hideHint();
        return false;
    }
    ensureWindow();
    // The direction must be set before measuring, since CalcHintRect picks its text flags by it.
    FWindow->SetBiDiMode(bidiModeOf(control));
    TRect r = FWindow->CalcHintRect(info.HintMaxWidth, text);
    // The measured rectangle starts at the origin and is moved to the hint position: 108 by 20 at
    // (200, 120) becomes (200, 120, 308, 140).
    r = Rect(r.Left + info.HintPos.x(), r.Top + info.HintPos.y(), r.Right + info.HintPos.x(), r.Bottom + info.HintPos.y());
    FWindow->ActivateHint(r, text);
    FHintActive = true;
    if (info.HideTimeout > 0)
        FHideTimer.start(info.HideTimeout);
    // ActivateHint is virtual and a subclass may choose not to show itself, so the window is
    // asked.
    return FWindow->isVisible();
}

void THintManager::pauseEnded()
{
    // Both pointers turn null when their widget is destroyed. FHintControl is also null when the
    // pause was started over a place without a hint.
    if (FLastWidget && FHintControl) {
        if (ActivateHint(FLastWidget, FLastLocal))
            return;
    }
    // The pause ran out where there is nothing to show: the next hint waits
    // the full pause again.
    FHintActive = false;
}

void THintManager::mouseMoved(QWidget* widget, const QPoint& local)
{
    FLastWidget = widget;
    FLastLocal = local;
    const QPoint global = widget->mapToGlobal(local);
    const std::optional<TFoundHint> found = FindHint(widget, local);
    QWidget* control = found ? found->Control : nullptr;
    if (control && control == FHintControl && FCursorRect.contains(global))
        return;
    // Moving on over places without hints lets the running pause end, instead of restarting it
    // with each move; its end clears FHintActive.
    if (!control && !FHintControl && FShowTimer.isActive())
        return;
    // Another hint area: the shown hint goes, the next one follows after the
    // short pause when a hint was showing, else after the full pause.
    hideHint();
    FHintControl = control;
    FCursorRect = control ? QRect(control->mapToGlobal(found->CursorRect.topLeft()), found->CursorRect.size()) : QRect();
    // With the default pauses, going straight from a shown hint to a neighbouring control waits 50
    // ms, and a first hint waits 500 ms.
    if (FShowHint)
        FShowTimer.start(FHintActive ? HintShortPause : HintPause);
}

bool THintManager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // Every hint goes through this machinery, never the toolkit's own tips.
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Moves with a button held are drags and start no hint; moves over the hint window itself
        // are ignored.
        if (!widget || mouse->buttons() != Qt::NoButton || widget == FWindow)
            break;
        const QPoint local = mouse->position().toPoint();
        // A move that a child passed up to its parent was seen with the child.
        if (widget->childAt(local))
            break;
        if (QApplication::activePopupWidget()) {
            CancelHint();
            break;
        }
        mouseMoved(widget, local);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (event->spontaneous() || qobject_cast<QWidget*>(watched))
            CancelHint();
        break;
    case QEvent::Leave: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only leaving a whole window cancels. Passing between controls inside it is left to
        // mouseMoved, which keeps the short pause.
        if (widget && widget->isWindow() && widget != FWindow)
            CancelHint();
        break;
    }
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            CancelHint();
        break;
    default: break;
    }
    // Apart from tool tips, events are only observed here and go on to their receivers.
    return QObject::eventFilter(watched, event);
}
