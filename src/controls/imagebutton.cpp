#include "controls/imagebutton.h"

#include "controls/controlaccessible.h"
#include "controls/controlpaint.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>

TImageButton::TImageButton(QWidget* parent)
    : QWidget(parent)
{
    InstallControlAccessibility();
    // Moves are needed without a button held too: leaving the picture drops
    // the pressed look whether or not a button is down.
    setMouseTracking(true);
}

void TImageButton::SetImage(const QImage& value)
{
    FImage = value;
    update();
}

void TImageButton::SetImageOver(const QImage& value)
{
    FImageOver = value;
    update();
}

void TImageButton::SetImageDown(const QImage& value)
{
    FImageDown = value;
    update();
}

void TImageButton::SetImageDisable(const QImage& value)
{
    FImageDisable = value;
    update();
}

void TImageButton::SetEnabled(bool value)
{
    const bool changed = value != FEnabled;
    FEnabled = value;
    update();
    if (changed) {
        QAccessible::State state;
        state.disabled = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

void TImageButton::Click()
{
    if (FEnabled)
        Raise(OnClick, this);
}

void TImageButton::MouseEnter()
{
    FHover = true;
    update();
}

void TImageButton::MouseLeave()
{
    FHover = false;
    update();
}

void TImageButton::MouseDown(TMouseButton, TShiftState, int, int)
{
    FPressed = true;
    update();
}

void TImageButton::MouseMove(TShiftState, int x, int y)
{
    if (!InsidePicture(x, y)) {
        FPressed = false;
        update();
    }
}

void TImageButton::MouseUp(TMouseButton button, TShiftState, int x, int y)
{
    FPressed = false;
    update();
    // The release alone decides: no press needs to have been seen.
    if (InsidePicture(x, y) && FEnabled && button == mbLeft)
        Raise(OnClick, this);
}

bool TImageButton::InsidePicture(int x, int y) const
{
    return x >= FPictureRect.Left && x < FPictureRect.Right && y >= FPictureRect.Top && y < FPictureRect.Bottom;
}

void TImageButton::Paint(TCanvas& canvas)
{
    const QImage* picture = &FImage;
    int d = 0;
    if (!FEnabled) {
        picture = &FImageDisable;
    } else if (FPressed) {
        d = FUseDown ? 2 : 0;
        picture = FImageDown.isNull() ? &FImageOver : &FImageDown;
    } else if (FHover && !FImageOver.isNull()) {
        picture = &FImageOver;
    }
    const QSize size = PictureSize(*picture);
    FPictureRect = Rect(d, d, size.width() + d, size.height() + d);
    if (!picture->isNull())
        canvas.Draw(d, d, *picture);
}

void TImageButton::paintEvent(QPaintEvent* event)
{
    PaintThroughBitmap(
        this, event->rect(), [this](TCanvas& canvas) { Paint(canvas); }, true);
}

void TImageButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    MouseEnter();
}

void TImageButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    MouseLeave();
}

namespace {
// The extra side buttons of a mouse are none of the three the button knows.
bool IsKnownButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}
} // namespace

void TImageButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (IsKnownButton(event->button()))
        MouseDown(MouseButtonOf(event->button()), event->modifiers(), p.x(), p.y());
}

void TImageButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (IsKnownButton(event->button()))
        MouseUp(MouseButtonOf(event->button()), event->modifiers(), p.x(), p.y());
}
