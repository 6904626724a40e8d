/*
 * Helpers that the custom controls share: bounded rounding, off-screen painting, background
 * colours, and tests for visibility and focus. SetWidgetColor and ParentColorOf meet in the
 * palette, where one writes the Window role that the other reads from the parent.
 */
#include "controls/controlpaint.h"

#include "platform/extctrls.h"

#include <QPainter>
#include <QPalette>

#include <limits>

int RoundHalfEvenToInt(double value)
{
    const double r = RoundHalfEven(value);
    // Half of int's range as the limit lets callers add two results without overflow: twice
    // 1073741823 is 2147483646.
    constexpr double lo = std::numeric_limits<int>::min() / 2;
    constexpr double hi = std::numeric_limits<int>::max() / 2;
    if (!(r >= lo)) // also catches NaN
        return static_cast<int>(lo);
    if (r > hi)
        return static_cast<int>(hi);
    return static_cast<int>(r);
}

void PaintThroughBitmap(QWidget* widget, const QRect& dirty, const std::function<void(TCanvas&)>& paint, bool transparent)
{
    if (transparent)
        PaintTransparent(widget, dirty, paint);
    else
        PaintOffscreen(widget, dirty, QImage::Format_RGB32, Qt::white, paint);
}

TColor ParentColorOf(const QWidget* widget)
{
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent)
        return clBtnFace;
    return FromQColor(parent->palette().color(QPalette::Window));
}

void SetWidgetColor(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    const QColor c = ToQColor(color);
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Base, c);
    widget->setPalette(palette);
}

bool ControlVisible(const QWidget* widget)
{
    // Qt also marks widgets hidden that were merely not shown yet. Only together with the explicit
    // flag does the mark mean that somebody hid the control.
    return !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden));
}

bool ControlCanFocus(const QWidget* widget)
{
    if (!widget->isEnabled())
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!ControlVisible(w))
            return false;
    }
    return true;
}
