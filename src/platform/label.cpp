/*
 * Draws a caption in a widget that can size itself to its text and be clicked by mouse or
 * keyboard. SetCaption and SetFont measure again through AdjustBounds before they ask for a
 * repaint. Measuring and PaintTo share TextFlags, so the size and the drawn text follow the same
 * rules. Qt's mouse, key and enter or leave events are passed on as the label's own On events.
 */
#include "platform/label.h"

#include "platform/accessible.h"
#include "platform/extctrls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

TLabel::TLabel(QWidget* parent)
    : QWidget(parent)
{
    InstallPlatformAccessibility();
    setAttribute(Qt::WA_NoSystemBackground);
    // A label with its own background covers every pixel of itself, so a
    // new caption repaints the label alone, not the parent beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, !FTransparent);
}

void TLabel::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    AdjustBounds();
    update();
    NotifyAccessibleNameChanged(this);
}

void TLabel::SetFont(const TFont& font)
{
    FFont = font;
    AdjustBounds();
    update();
}

void TLabel::SetFontColor(TColor color)
{
    if (color == FFont.Color)
        return;
    // A colour does not change the text's size, so a repaint is enough and AdjustBounds is not
    // called.
    FFont.Color = color;
    update();
}

void TLabel::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TLabel::SetTransparent(bool transparent)
{
    if (transparent == FTransparent)
        return;
    FTransparent = transparent;
    // The attribute promises Qt that every pixel gets painted, which holds only while PaintTo
    // fills the background; it must change together with FTransparent.
    setAttribute(Qt::WA_OpaquePaintEvent, !FTransparent);
    update();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    update();
}

void TLabel::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    AdjustBounds();
}

void TLabel::SetTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // With AutoSize on, the given width and height are replaced by the measured ones, and the
    // width serves only as the starting point.
    AdjustBounds();
}

unsigned TLabel::TextFlags() const
{
    unsigned flags = 0;
    if (FAlignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (FAlignment == taCenter)
        flags |= DT_CENTER;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas(&probe);
    canvas.Font = FFont;
    TRect r = Rect(0, 0, width(), 0);
    // An empty caption still takes one line, as a label sized to " " would.
    canvas.DrawText(FCaption.isEmpty() ? QStringLiteral(" ") : FCaption, r, TextFlags() | DT_CALCRECT);
    int left = x();
    // Keeps the right edge in place: a label at x 10, 100 wide, that shrinks to 60 moves to x 50
    // and still ends at 110.
    if (FAlignment == taRightJustify && layoutDirection() == Qt::LeftToRight)
        left = x() + width() - r.Width();
    setGeometry(left, y(), r.Width(), r.Height());
}

void TLabel::PaintTo(TCanvas& canvas) const
{
    TRect r = Rect(0, 0, width(), height());
    if (!FTransparent) {
        canvas.Brush.Color = FColor;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(r);
    }
    // The solid brush was for the background alone; the text is drawn with a clear one so that it
    // does not fill behind itself.
    canvas.Brush.Style = bsClear;
    canvas.Font = FFont;
    canvas.DrawText(FCaption, r, TextFlags());
    // Only Tab gives a label the focus: the frame shows where the keys go.
    if (hasFocus())
        canvas.DrawFocusRect(r);
}

void TLabel::paintEvent(QPaintEvent* event)
{
    PaintTransparent(this, event->rect(), [this](TCanvas& canvas) { PaintTo(canvas); });
}

void TLabel::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    Raise(OnMouseEnter, this);
}

void TLabel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Raise(OnMouseLeave, this);
}

void TLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    const QPoint p = event->position().toPoint();
    Raise(OnMouseDown, this, MouseButtonOf(event->button()), event->modifiers(), p.x(), p.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Decided before FPressed is reset below. A click needs the left button pressed on the label
    // and released inside it, so dragging off before release cancels it.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(p);
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    Raise(OnMouseUp, this, MouseButtonOf(event->button()), event->modifiers(), p.x(), p.y());
    if (click)
        Raise(OnClick, this);
}

void TLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // The keypad's Enter arrives with KeypadModifier, so that modifier alone is allowed.
    // Auto-repeat is left out, or a held key would click again and again. Keys not used here go to
    // QWidget, which lets them pass to the parent.
    if (!TabStop() || !activates || (event->modifiers() & ~Qt::KeypadModifier) || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Raise(OnClick, this);
}

void TLabel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // PaintTo draws the focus frame from hasFocus(), so gaining or losing the focus needs a
    // repaint.
    update();
}

void TLabel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
