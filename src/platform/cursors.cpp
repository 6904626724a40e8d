/*
 * Maps cursor indexes to shapes in one table shared by the process.
 */
#include "platform/cursors.h"

#include <map>

namespace {
std::map<int, Qt::CursorShape>& table()
{
    // crHandPoint gives the arrow until SetScreenCursor registers a shape for it.
    static std::map<int, Qt::CursorShape> cursors{{crDefault, Qt::ArrowCursor}, {crArrow, Qt::ArrowCursor}};
    return cursors;
}
} // namespace

QCursor ScreenCursor(int index)
{
    const auto it = table().find(index);
    return QCursor(it == table().end() ? Qt::ArrowCursor : it->second);
}

void SetScreenCursor(int index, Qt::CursorShape shape)
{
    table()[index] = shape;
}
