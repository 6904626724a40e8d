#pragma once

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

// Paints a control in one step: `paint` draws on a canvas over a fresh
// off-screen picture of the widget's size, which is then copied to the
// widget. A transparent picture lets what the parent painted show through.
void PaintThroughBitmap(QWidget* widget, const std::function<void(TCanvas&)>& paint, bool transparent);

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
