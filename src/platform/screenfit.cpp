#include "platform/screenfit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
const char* const FittedProperty = "clipmill_fittedToScreen";

// Brings a control of the scroll area's page into view when the keyboard
// gives it the focus; the focus coming back with the window leaves the view
// where the user left it (at the start, the top-left corner).
class TFocusFollower : public QObject
{
public:
    explicit TFocusFollower(QScrollArea* area)
        : QObject(area)
        , FArea(area)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason
            && reason != Qt::OtherFocusReason)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (FArea->widget() && FArea->widget()->isAncestorOf(widget))
            FArea->ensureWidgetVisible(widget, 8, 8);
        return false;
    }

private:
    QScrollArea* FArea;
};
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
    // The frame is known once the window has been shown; before, room is
    // kept for a title bar, so that the window's bottom stays on the screen.
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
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

    qApp->installEventFilter(new TFocusFollower(area));
    return area;
}
