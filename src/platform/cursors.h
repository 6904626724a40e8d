#pragma once

// The screen's cursor table.

#include <QCursor>

// The screen's cursor table: controls name a cursor by its index.
enum : int { crDefault = 0, crArrow = -2, crHandPoint = -21 };

// The cursor registered under index; the arrow for an index with none.
QCursor ScreenCursor(int index);
void SetScreenCursor(int index, Qt::CursorShape shape);
