/*
 * Shows one of four pictures and raises OnClick for a left release over it. Qt's events are passed
 * to the public mouse handlers, which change the hover and pressed flags and ask for a repaint.
 * Paint turns the flags into a picture and records its bounds, and later moves and releases are
 * tested against those bounds, not against the widget's size. Pictures given by a reader are
 * loaded when needed and dropped by the next paint that shows another look.
 */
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

const QImage& TImageButton::Picture(const TLook& look)
{
    // Image is mutable so that a const look can be filled on demand. A reader that returns a null
    // image is asked again next time. The returned reference points into the look and is valid
    // only until that picture is replaced or dropped.
    if (look.Reader && look.Image.isNull())
        look.Image = look.Reader();
    return look.Image;
}

// Picture and reader exclude each other, so each overload clears what the other stores. Otherwise
// an old reader could bring back its picture, or an old picture would keep the new reader from
// being called.
void TImageButton::SetLook(TLook& look, const QImage& value)
{
    look.Image = value;
    look.Reader = nullptr;
    update();
}

void TImageButton::SetLook(TLook& look, TPictureReader reader)
{
    look.Image = QImage();
    look.Reader = std::move(reader);
    update();
}

void TImageButton::SetImage(const QImage& value)
{
    SetLook(FImage, value);
}

void TImageButton::SetImageOver(const QImage& value)
{
    SetLook(FImageOver, value);
}

void TImageButton::SetImageDown(const QImage& value)
{
    SetLook(FImageDown, value);
}

void TImageButton::SetImageDisable(const QImage& value)
{
    SetLook(FImageDisable, value);
}

void TImageButton::SetImageOver(TPictureReader reader)
{
    SetLook(FImageOver, std::move(reader));
}

void TImageButton::SetImageDown(TPictureReader reader)
{
    SetLook(FImageDown, std::move(reader));
}

void TImageButton::SetImageDisable(TPictureReader reader)
{
    SetLook(FImageDisable, std::move(reader));
}

void TImageButton::SetEnabled(bool value)
{
    const bool changed = value != FEnabled;
    FEnabled = value;
    update();
    if (changed) {
        // The event carries the bits that changed, not their new values, so disabled is set when
        // switching on as well as off. FEnabled must already hold the new value, since a reader
        // asks for the state in response.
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
    // Any of the three buttons gives the pressed look, though only the left one clicks on release.
    FPressed = true;
    update();
}

void TImageButton::MouseMove(TShiftState, int x, int y)
{
    // Once dropped, the pressed look does not return when the mouse comes back with the button
    // still held; that takes a new press.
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
    // Right and bottom are exclusive: a picture 20 wide drawn at 0 is hit from x 0 to 19.
    return x >= FPictureRect.Left && x < FPictureRect.Right && y >= FPictureRect.Top && y < FPictureRect.Bottom;
}

void TImageButton::Paint(TCanvas& canvas)
{
    // Disabled goes before pressed, and pressed before hover. Hovering without a hover picture
    // keeps the normal one.
    const TLook* look = &FImage;
    int d = 0;
    if (!FEnabled) {
        look = &FImageDisable;
    } else if (FPressed) {
        // The pressed picture moves 2 pixels right and down, and the hit area with it: a 20 x 10
        // picture then covers 2,2 to 22,12.
        d = FUseDown ? 2 : 0;
        look = FImageDown.IsSet() ? &FImageDown : &FImageOver;
    } else if (FHover && FImageOver.IsSet()) {
        look = &FImageOver;
    }
    const QImage& picture = Picture(*look);
    const QSize size = PictureSize(picture);
    FPictureRect = Rect(d, d, size.width() + d, size.height() + d);
    if (!picture.isNull())
        canvas.Draw(d, d, picture);
    // The looks not shown now that can be read again are let go.
    for (const TLook* other : {&FImageOver, &FImageDown, &FImageDisable}) {
        // The normal look is not in the list because it is only ever set as a picture and has no
        // reader to restore it.
        if (other != look && other->Reader)
            other->Image = QImage();
    }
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
