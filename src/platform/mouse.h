#pragma once

// The mouse events as the controls report them.

#include "core/tobject.h"

#include <Qt>

// The mouse as the control events report it.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;

// OnMouseDown / OnMouseUp: Sender, Button, Shift, X, Y (control coordinates).
using TMouseEvent = TEvent<TMouseButton, TShiftState, int, int>;

inline TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}
