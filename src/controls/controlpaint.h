#pragma once

// What the custom controls share for painting: rounding, off-screen painting, colours, visibility.

#include "platform/canvas.h"

#include <QImage>
#include <QWidget>

#include <cmath>
#include <functional>

// Rounds to the nearest integer with halves going to the even neighbour, the
// rounding every gradient and fill computation of the controls uses.
inline double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

// RoundHalfEven clamped into int range, for positions that may run far off
// the control (a progress value above its maximum).
int RoundHalfEvenToInt(double value);

// Paints a control in one step: `paint` draws on a canvas over an off-screen
// picture of the widget's size (white, or transparent to let what the parent
// painted show through), of which the dirty area is copied to the widget.
void PaintThroughBitmap(QWidget* widget, const QRect& dirty, const std::function<void(TCanvas&)>& paint, bool transparent);

// The colour a control with ParentColor takes from its parent: the parent's
// window colour, or the button face when it has none.
TColor ParentColorOf(const QWidget* widget);

// Gives a widget a colour as its window/base background so that children
// with ParentColor find it and Qt's own painting agrees with ours.
void SetWidgetColor(QWidget* widget, TColor color);

// The control's own Visible flag: true unless the control was hidden
// explicitly, whether or not its window is on screen yet.
bool ControlVisible(const QWidget* widget);

// Whether the control could take the keyboard focus: it and every parent are
// enabled and not hidden.
bool ControlCanFocus(const QWidget* widget);
