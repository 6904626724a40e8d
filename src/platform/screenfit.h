#pragma once

// Windows of a fixed layout on screens too small for them.

#include <QSize>

class QScrollArea;
class QWidget;

// A window of fixed size that does not fit the free area of its screen (a
// large scale on a small screen) shows its content in a scroll area of the
// size that does fit, so that every control can still be reached; the
// scroll bars come only where the content is larger. A window that fits is
// left as it is. Call once the window is built, before it is placed; later
// calls do nothing. Returns the scroll area, or none when the window fits.
QScrollArea* FitWindowToScreen(QWidget* window);

// The size of a window that shows `content` in a scroll area within `room`:
// the content's own size where it fits, otherwise the room, with space for
// the scroll bar of the other direction where there is room for it.
QSize ScrolledWindowSize(QSize content, QSize room, int scrollBarExtent);
