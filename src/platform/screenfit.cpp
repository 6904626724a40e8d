#include "platform/screenfit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
const char* const FittedProperty = "clipmill_fittedToScreen";
} // namespace

QSize ScrolledWindowSize(QSize content, QSize room, int scrollBarExtent)
{
    // A bar in one direction takes room from the other, which may bring the
    // other bar in turn.
    bool across = false, upright = false;
    for (int pass = 0; pass < 2; ++pass) {
        upright = content.height() + (across ? scrollBarExtent : 0) > room.height();
        across = content.width() + (upright ? scrollBarExtent : 0) > room.width();
    }
    return {std::min(content.width() + (upright ? scrollBarExtent : 0), room.width()),
        std::min(content.height() + (across ? scrollBarExtent : 0), room.height())};
}

QScrollArea* FitWindowToScreen(QWidget* window)
{
    if (window->property(FittedProperty).toBool())
        return nullptr;
    window->setProperty(FittedProperty, true);

    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return nullptr;
    // The frame is known once the window has been shown; before, the title
    // bar is left to the window manager's placement.
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    const QSize content = window->size();
    if (content.width() <= room.width() && content.height() <= room.height())
        return nullptr;

    // The controls move, at their places, onto a page of the window's size
    // inside the scroll area; the focus order within the window stays.
    auto* page = new QWidget(window);
    page->setFixedSize(content);
    page->setAutoFillBackground(window->autoFillBackground());
    const auto children = window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == page || child->isWindow())
            continue;
        const bool shown = !child->isHidden();
        const QRect at = child->geometry();
        child->setParent(page);
        child->setGeometry(at);
        if (shown)
            child->show();
    }

    auto* area = new QScrollArea(window);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setWidget(page);
    area->setFocusPolicy(Qt::NoFocus);
    const QSize size = ScrolledWindowSize(content, room, area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area));
    window->setFixedSize(size);
    area->setGeometry(QRect(QPoint(0, 0), size));
    area->show();

    // A control the keyboard reaches is brought into view.
    QPointer<QScrollArea> guard(area);
    QObject::connect(qApp, &QApplication::focusChanged, area, [guard, page](QWidget*, QWidget* now) {
        if (guard && now && page->isAncestorOf(now))
            guard->ensureWidgetVisible(now, 8, 8);
    });
    return area;
}
