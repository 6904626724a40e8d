/*
 * Makes the application's hints appear as flat balloons with a small arrow towards the cursor.
 * Constructing a component registers the balloon window class with the hint manager and lists the
 * component. For each hint, ActivateHint picks a component through Find, measures the text,
 * chooses a direction from the cursor's quarter of the screen and places the window. Paint then
 * relies on the component, font and direction stored by that call, so ActivateHint has to run
 * first.
 */
#include "controls/MyFlatHintUnit.h"

#include <QApplication>
#include <QList>
#include <QWidget>

namespace {
// Every live component, in the order they were made.
QList<TMyFlatHint*>& components()
{
    // A local static is built on first use, so it exists before the first component registers,
    // whenever that happens.
    static QList<TMyFlatHint*> list;
    return list;
}

QWidget* windowOf(QObject* object)
{
    // The search starts with the object itself and stops at the nearest widget; a chain of owners
    // without a widget gives null, which never matches an active window.
    for (; object; object = object->parent())
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window();
    return nullptr;
}

// The text width allowance of 22 in ActivateHint is made of this 14, two border pixels and a
// margin of 3 on either side of the text.
constexpr int ArrowBoxWidth = 14;
} // namespace

TMyFlatHint::TMyFlatHint(QObject* owner)
    : QObject(owner)
{
    components().append(this);
    THintManager* hints = THintManager::Instance();
    hints->SetHintWindowClass([] { return new TMyFlatHintWindow; });
    // Each toggle inverts: the machinery drops its window and makes one of the new class.
    hints->SetShowHint(!hints->ShowHint());
    // The second toggle also puts the setting back to what it was.
    hints->SetShowHint(!hints->ShowHint());
    // The handler is stored in the manager and can outlive this component; the guarded pointer
    // then reads null and the call does nothing. A component made later assigns its own handler
    // over this one.
    QPointer<TMyFlatHint> self(this);
    hints->OnShowHint = [self](TObject* sender, QString& hintStr, bool& canShow, THintInfo& hintInfo) {
        if (self && self->OnShowHint)
            self->OnShowHint(sender, hintStr, canShow, hintInfo);
    };
    hints->HintShortPause = 25;
    hints->HintPause = 500;
    hints->HintHidePause = 5000;
}

TMyFlatHint::~TMyFlatHint()
{
    components().removeAll(this);
    THintManager* hints = THintManager::Instance();
    // A balloon still showing this component's look is taken down. The cast gives null for a
    // different window class, and the window's guarded pointer is still set here because QObject
    // clears it only after this destructor body.
    if (auto* window = dynamic_cast<TMyFlatHintWindow*>(hints->HintWindow()); window && window->HintComponent() == this)
        hints->CancelHint();
}

TColor TMyFlatHint::GetColor(int index) const
{
    return index >= 0 && index < 4 ? FColors[index] : clNone;
}

void TMyFlatHint::SetColor(int index, TColor color)
{
    if (index >= 0 && index < 4)
        FColors[index] = color;
}

TMyFlatHint* TMyFlatHint::Find()
{
    const QList<TMyFlatHint*>& list = components();
    // With no active window, or none that holds a component, the oldest component serves.
    if (QWidget* active = QApplication::activeWindow())
        for (TMyFlatHint* hint : list)
            if (windowOf(hint) == active)
                return hint;
    return list.isEmpty() ? nullptr : list.first();
}

// ---------------------------------------------------------------------------

TMyFlatHintWindow::TMyFlatHintWindow() = default;

int TMyFlatHintWindow::DirectionFor(const QPoint& cursor, const QRect& screen)
{
    // Measured from the screen's own corner, so a second monitor with an offset works too. On a
    // 1920 x 1080 screen at (0, 0), a cursor at (1700, 100) lies right of 960 and above 540, which
    // gives 0.
    const int x = cursor.x() - screen.left();
    const int y = cursor.y() - screen.top();
    const int halfW = screen.width() / 2;
    const int halfH = screen.height() / 2;
    const bool left = x >= 0 && x < halfW;
    const bool right = x >= halfW && x < screen.width();
    const bool top = y >= 0 && y < halfH;
    const bool bottom = y >= halfH && y < screen.height();
    if (left && top)
        return 1;
    if (right && top)
        return 0;
    if (left && bottom)
        return 3;
    // Also the answer for a cursor outside the given screen.
    return 2;
}

TRect TMyFlatHintWindow::BalloonRect(int w, int h, const QPoint& p, int direction)
{
    // The gap to the cursor is larger when the balloon lies below and to the right. For a cursor
    // at (100, 100) and a size of 80 x 20, direction 1 gives (112, 112, 192, 132) and direction 2
    // gives (15, 75, 95, 95).
    const int e = direction == 1 ? 12 : 5;
    switch (direction) {
    case 0: return Rect(p.x() - w - e, p.y() + e, p.x() - e, p.y() + e + h);
    case 1: return Rect(p.x() + e, p.y() + e, p.x() + e + w, p.y() + e + h);
    case 3: return Rect(p.x() + e, p.y() - h - e, p.x() + e + w, p.y() - e);
    default: return Rect(p.x() - w - e, p.y() - h - e, p.x() - e, p.y() - e);
    }
}

QVector<QPoint> TMyFlatHintWindow::ArrowPoints(const QPoint& tip, int direction)
{
    static const QPoint shape[] = {{0, 0}, {0, 6}, {1, 6}, {1, 0}, {6, 0}, {6, 1}, {2, 1}, {2, 4}, {5, 7}, {6, 7}, {3, 4}, {3, 3}, {6, 6},
        {7, 6}, {3, 2}, {4, 2}, {7, 5}, {7, 6}};
    // The shape is laid out for a tip at the top left; the signs mirror it for the other corners.
    // With the tip at (50, 10) and direction 2, offset (6, 1) lands on (44, 9).
    const int sx = direction == 0 || direction == 2 ? -1 : 1;
    const int sy = direction == 2 || direction == 3 ? -1 : 1;
    QVector<QPoint> points;
    for (const QPoint& offset : shape)
        points.append(QPoint(tip.x() + sx * offset.x(), tip.y() + sy * offset.y()));
    return points;
}

void TMyFlatHintWindow::ActivateHint(const TRect& rect, const QString& hint)
{
    SetCaption(hint);
    // Looked up afresh for each hint, so the look follows the active window.
    FHint = TMyFlatHint::Find();
    if (!FHint) {
        hide();
        return;
    }
    Font = FHint->Font();
    // Only a surface to measure text on; nothing is drawn, so one pixel is enough.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = Font;
    TRect text = rect;
    // The widest the text may be before it wraps: 200 - 22 = 178 by default. DT_CALCRECT then
    // replaces the rectangle with the size really needed, so text of 100 x 13 makes a window of
    // 122 x 19.
    text.Right = text.Left + FHint->MaxHintWidth() - 22;
    canvas.DrawText(hint, text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | (UseRightToLeftAlignment() ? DT_RIGHT | DT_RTLREADING : 0u));
    const int w = text.Width() + 22;
    const int h = text.Height() + 6;

    const QPoint cursor = HintCursorPos();
    const QRect screen = HintScreenRect(cursor);
    FDirection = static_cast<quint8>(DirectionFor(cursor, screen));
    setGeometry(BalloonRect(w, h, cursor, FDirection).ToQRect());
    show();
    raise();
    update();
}

void TMyFlatHintWindow::Paint(TCanvas& canvas)
{
    const TRect c = Rect(0, 0, width(), height());
    // The component can be freed while the window lives on; its pointer is then null and there are
    // no colours to read.
    if (!FHint) {
        canvas.Brush.Color = clWhite;
        canvas.FillRect(c);
        return;
    }
    // In these directions the balloon lies to the right of the cursor, so the arrow box goes on
    // its left, next to the cursor.
    const bool boxLeft = FDirection == 1 || FDirection == 3;
    const TRect box = boxLeft ? Rect(c.Left + 1, c.Top + 1, c.Left + 1 + ArrowBoxWidth, c.Bottom - 1)
                              : Rect(c.Right - 1 - ArrowBoxWidth, c.Top + 1, c.Right - 1, c.Bottom - 1);
    TRect text = boxLeft ? Rect(c.Left + 1 + ArrowBoxWidth, c.Top + 1, c.Right - 1, c.Bottom - 1)
                         : Rect(c.Left + 1, c.Top + 1, c.Right - 1 - ArrowBoxWidth, c.Bottom - 1);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = FHint->ColorArrowBackground();
    canvas.FillRect(box);
    canvas.Brush.Color = FHint->ColorBackground();
    canvas.FillRect(text);
    canvas.Brush.Color = FHint->ColorBorder();
    // The frame takes the outermost pixel, which both fills leave free by starting one pixel in.
    canvas.FrameRect(c);

    switch (FDirection) {
    case 1: FArrowTip = QPoint(box.Left + 2, box.Top + 2); break;
    // Right and Bottom lie one past the last pixel, so 3 here leaves the same two free pixels as 2
    // does on the left and top.
    case 0: FArrowTip = QPoint(box.Right - 3, box.Top + 2); break;
    case 3: FArrowTip = QPoint(box.Left + 2, box.Bottom - 3); break;
    default: FArrowTip = QPoint(box.Right - 3, box.Bottom - 3); break;
    }
    canvas.Pen.Color = FHint->ColorArrow();
    canvas.Pen.Style = psSolid;
    canvas.Polyline(ArrowPoints(FArrowTip, FDirection));

    canvas.Brush.Style = bsClear;
    canvas.Font = Font;
    // The side margins must agree with the 22 used for measuring, or the text would wrap
    // differently from what was measured.
    text = Rect(text.Left + 3, text.Top + 1, text.Right - 3, text.Bottom - 1);
    canvas.DrawText(Caption(), text, DT_WORDBREAK | DT_NOPREFIX | (UseRightToLeftAlignment() ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
}
