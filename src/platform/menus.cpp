/*
 * Runs a popup menu modally: Popup builds a window, spins a nested event loop until that window
 * hides, then reads the chosen index and clicks the item. The menu owns the items and works out
 * their rectangles and pixels; the window keeps a copy of the rectangles, turns mouse and keys
 * into a selection and records the choice. Items are known to the window by position, so adding or
 * removing one closes an open menu first. A shared flag tells Popup whether the menu outlived the
 * handlers that ran meanwhile.
 */
#include "platform/menus.h"

#include "core/exceptions.h"
#include "platform/accessible.h"
#include "platform/imagelist.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int LineHeight = 8;
constexpr int TextGutter = 22; // room left of the caption when the menu has no images
constexpr int RightMargin = 20;
constexpr int ShortCutGap = 24;
constexpr int VerticalPadding = 6;

// Images 16 wide give max(22, 26) = 26; images 12 wide or narrower leave the gutter at 22.
int leftMargin(const TImageList* images)
{
    return images ? std::max(TextGutter, images->Width() + 10) : TextGutter;
}
} // namespace

QString ShortCutToText(const QKeySequence& shortCut)
{
    return shortCut.toString(QKeySequence::NativeText);
}

// ---------------------------------------------------------------------------

TMenuItem::TMenuItem(const QString& caption, const QString& hint)
    : Caption(caption)
    , Hint(hint)
{
}

// The index refers to the text with its prefix removed, so the letter is taken from that text and
// not from Caption. Lower case matches what keyPressEvent passes on.
QChar TMenuItem::Accelerator() const
{
    int underlined = -1;
    const QString shown = TCanvas::StripPrefix(Caption, &underlined);
    return underlined >= 0 ? shown[underlined].toLower() : QChar();
}

void TMenuItem::Click()
{
    Raise(OnClick, this);
}

// ---------------------------------------------------------------------------

TPopupMenu::TPopupMenu()
    : FAlive(std::make_shared<bool>(true))
{
}

// Clearing the flag first makes a waiting Popup return without touching the members of the
// destroyed menu.
TPopupMenu::~TPopupMenu()
{
    *FAlive = false;
    if (FWindow) {
        // Popup is still waiting on the window's loop: hiding ends it.
        FWindow->hide();
        delete FWindow;
        FWindow = nullptr;
    }
}

TMenuItem* TPopupMenu::Add(const QString& caption, const QString& hint)
{
    return Add(std::make_unique<TMenuItem>(caption, hint));
}

// The returned pointer stays valid while the list grows, since the vector moves only the owning
// pointers; Delete or Clear of the item ends it.
TMenuItem* TPopupMenu::Add(std::unique_ptr<TMenuItem> item)
{
    ClosePopup();
    item->FMenu = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TPopupMenu::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    ClosePopup();
    FItems.erase(FItems.begin() + index);
}

void TPopupMenu::Clear()
{
    ClosePopup();
    FItems.clear();
}

TMenuItem* TPopupMenu::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    return FItems[static_cast<size_t>(index)].get();
}

int TPopupMenu::IndexOf(const TMenuItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

// Only ends the wait: FWindow stays set until control is back in Popup, which clears it and
// deletes the window.
void TPopupMenu::ClosePopup()
{
    if (FWindow)
        FWindow->close();
}

bool TPopupMenu::IsShortCut(const QKeySequence& key)
{
    // Items without a shortcut hold an empty sequence, which an empty key would match.
    if (key.isEmpty())
        return false;
    for (const auto& item : FItems) {
        if (item->Visible && item->Enabled && !item->IsLine() && item->ShortCut == key) {
            item->Click();
            // Leaves the loop at once, because the handler may have changed the list being walked.
            return true;
        }
    }
    return false;
}

void TPopupMenu::Popup(int x, int y)
{
    // A call made while the menu is open does nothing.
    if (FWindow)
        return;
    // This copy keeps the flag readable even after a handler has destroyed the menu.
    const std::shared_ptr<bool> alive = FAlive;
    // The handler may add, hide or remove items, so the test for something visible and the layout
    // come after it.
    Raise(OnPopup, this);
    if (!*alive || std::none_of(FItems.begin(), FItems.end(), [](const auto& item) { return item->Visible; }))
        return;

    QEventLoop loop;
    auto* window = new TPopupMenuWindow(this, &loop);
    FWindow = window;
    // The placement below needs the window's final size.
    window->Relayout();

    const QPoint at(x, y);
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(at, window->size());
    // A menu that would cross the right or bottom edge opens to the other side of the point: with
    // x = 1900, a width of 200 and an area ending at 1920, left becomes 1700.
    int left = x;
    int top = y;
    if (left + window->width() > area.left() + area.width())
        left = x - window->width();
    if (top + window->height() > area.top() + area.height())
        top = y - window->height();
    // Applied last, so a menu larger than the screen still shows its top-left corner.
    left = std::max(left, area.left());
    top = std::max(top, area.top());
    window->move(left, top);
    window->show();
    loop.exec();

    // The destructor has already deleted the window in this case, so the flag is tested before the
    // window is read.
    if (!*alive)
        return;
    // The choice is read and the window given up before Click, so the handler may open this menu
    // again or destroy it.
    const int chosen = window->Chosen();
    FWindow = nullptr;
    // The loop has returned, so no event of the window is being handled.
    delete window;
    // The item runs only now that the menu is gone.
    if (chosen >= 0 && chosen < Count()) {
        // The item's state is tested again, as it may have changed since the choice was recorded.
        TMenuItem* item = Items(chosen);
        if (item->Visible && item->Enabled && !item->IsLine())
            item->Click();
    }
}

// Handlers share one canvas across items, so each measuring or drawing starts by resetting what
// the last one left.
void TPopupMenu::prepareCanvas(TCanvas& canvas) const
{
    canvas.ResetClip();
    canvas.Font = TFont::FromQFont(QApplication::font("QMenu"), clMenuText);
    canvas.Brush = TBrush{clMenu, bsSolid};
    canvas.Pen = TPen{};
}

void TPopupMenu::defaultMeasure(TCanvas& canvas, const TMenuItem& item, int& width, int& height) const
{
    if (item.IsLine()) {
        width = 0;
        height = LineHeight;
        return;
    }
    // With text 15 high and images 16 high, this gives max(21, 20) = 21.
    height = canvas.TextHeight(item.Caption) + VerticalPadding;
    if (Images)
        height = std::max(height, Images->Height() + 4);
    // The "&" is removed before measuring, as it takes no room when drawn. A caption 40 wide
    // without images needs 22 + 40 + 20 = 82; a shortcut 35 wide adds 24 + 35, making 141.
    width = leftMargin(Images) + canvas.TextWidth(TCanvas::StripPrefix(item.Caption, nullptr)) + RightMargin;
    if (!item.ShortCut.isEmpty())
        width += ShortCutGap + canvas.TextWidth(ShortCutToText(item.ShortCut));
}

void TPopupMenu::defaultDraw(TCanvas& canvas, const TMenuItem& item, const TRect& r, bool selected) const
{
    if (item.IsLine()) {
        canvas.Brush.Color = clMenu;
        canvas.FillRect(r);
        const int y = r.Top + r.Height() / 2 - 1;
        canvas.Pen.Color = clBtnShadow;
        canvas.MoveTo(r.Left + 1, y);
        canvas.LineTo(r.Right - 1, y);
        canvas.Pen.Color = clBtnHighlight;
        canvas.MoveTo(r.Left + 1, y + 1);
        canvas.LineTo(r.Right - 1, y + 1);
        return;
    }
    canvas.Brush.Color = selected ? clHighlight : clMenu;
    canvas.FillRect(r);
    const int left = leftMargin(Images);
    if (Images && item.ImageIndex >= 0)
        Images->Draw(
            canvas, r.Left + (left - Images->Width()) / 2, r.Top + (r.Height() - Images->Height()) / 2, item.ImageIndex, item.Enabled);
    // A clear brush keeps the text from painting over the highlight behind it.
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = !item.Enabled ? clGrayText : selected ? clHighlightText : clMenuText;
    TRect text = Rect(r.Left + left, r.Top, r.Right - RightMargin, r.Bottom);
    canvas.DrawText(item.Caption, text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // Shares the caption's rectangle but aligns right; the prefix is off so that an "&" key shows
    // as itself.
    if (!item.ShortCut.isEmpty())
        canvas.DrawText(ShortCutToText(item.ShortCut), text, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The handler receives the ordinary size and may change either number; negative results count as
// 0.
QSize TPopupMenu::measureItem(TCanvas& canvas, const TMenuItem& item) const
{
    prepareCanvas(canvas);
    int width = 0;
    int height = 0;
    defaultMeasure(canvas, item, width, height);
    if (OwnerDraw && item.OnMeasureItem) {
        prepareCanvas(canvas);
        item.OnMeasureItem(const_cast<TMenuItem*>(&item), canvas, width, height);
    }
    return QSize(std::max(0, width), std::max(0, height));
}

void TPopupMenu::drawItem(TCanvas& canvas, const TMenuItem& item, const TRect& r, bool selected) const
{
    prepareCanvas(canvas);
    if (OwnerDraw && item.OnDrawItem)
        item.OnDrawItem(const_cast<TMenuItem*>(&item), canvas, r, selected);
    else
        defaultDraw(canvas, item, r, selected);
    canvas.ResetClip();
}

// Hidden items keep an empty rectangle, so an index means the same item here and in FItems.
// Heights of 21, hidden and 8 give tops 0, 21 and 21, and the last Bottom, 29, is the total
// height. All share the widest item's width.
QVector<TRect> TPopupMenu::ItemRects() const
{
    // Nothing is painted here; the canvas only needs something to measure text on.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    QVector<QSize> sizes;
    int width = 0;
    for (const auto& item : FItems) {
        const QSize size = item->Visible ? measureItem(canvas, *item) : QSize(0, 0);
        sizes.append(size);
        width = std::max(width, size.width());
    }
    QVector<TRect> rects;
    int y = 0;
    for (const QSize& size : sizes) {
        rects.append(Rect(0, y, width, y + size.height()));
        y += size.height();
    }
    return rects;
}

QImage TPopupMenu::RenderItems(int selected, qreal ratio) const
{
    const QVector<TRect> rects = ItemRects();
    const int width = rects.isEmpty() ? 0 : rects.last().Right;
    const int height = rects.isEmpty() ? 0 : rects.last().Bottom;
    // An image without pixels cannot be painted on, so an empty menu still gets one of 1 by 1.
    QImage image = NewPicture(QSize(std::max(1, width), std::max(1, height)), ratio, QImage::Format_RGB32);
    image.fill(ToQColor(clMenu));
    TCanvas canvas(&image);
    for (int i = 0; i < Count(); ++i) {
        const TMenuItem& item = *FItems[static_cast<size_t>(i)];
        if (item.Visible && !rects[i].IsEmpty())
            drawItem(canvas, item, rects[i], i == selected && !item.IsLine());
    }
    return image;
}

// ---------------------------------------------------------------------------

TPopupMenuWindow::TPopupMenuWindow(TPopupMenu* menu, QEventLoop* loop)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , FMenu(menu)
    , FLoop(loop)
{
    InstallPlatformAccessibility();
    // Popup reads Chosen after the window has closed and deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TPopupMenuWindow::Relayout()
{
    FRects = FMenu->ItemRects();
    const int width = FRects.isEmpty() ? 0 : FRects.last().Right;
    const int height = FRects.isEmpty() ? 0 : FRects.last().Bottom;
    resize(width + 2 * TPopupMenu::FrameWidth, height + 2 * TPopupMenu::FrameWidth);
    if (FSelected >= FRects.size())
        FSelected = -1;
    update();
}

QRect TPopupMenuWindow::ItemRect(int index) const
{
    if (index < 0 || index >= FRects.size())
        return QRect();
    return FRects[index].ToQRect().translated(TPopupMenu::FrameWidth, TPopupMenu::FrameWidth);
}

int TPopupMenuWindow::ItemAt(const QPoint& pos) const
{
    for (int i = 0; i < FRects.size(); ++i)
        if (ItemRect(i).contains(pos))
            return i;
    return -1;
}

// Disabled items pass, so they can be highlighted; whoever runs an item tests Enabled as well.
bool TPopupMenuWindow::selectable(int index) const
{
    if (index < 0 || index >= FMenu->Count() || index >= FRects.size() || FRects[index].IsEmpty())
        return false;
    const TMenuItem* item = FMenu->Items(index);
    return item->Visible && !item->IsLine();
}

void TPopupMenuWindow::SetSelected(int index)
{
    if (!selectable(index))
        index = -1;
    // Mouse moves within one item end here, without a repaint or a notice to accessibility.
    if (index == FSelected)
        return;
    FSelected = index;
    update();
    AccessibleMenuSelectionChanged(this, index);
}

void TPopupMenuWindow::step(int delta)
{
    const int count = static_cast<int>(FRects.size());
    if (count == 0)
        return;
    int index = FSelected;
    // With nothing selected, the start lies just outside the list: of 5 items, down reaches 0 and
    // up reaches 4.
    if (index < 0)
        index = delta > 0 ? -1 : count;
    // The count of tries ends the search when no item can be selected. The double remainder wraps
    // a negative index: from 0 upwards in 5 items, -1 becomes 4.
    for (int tries = 0; tries < count; ++tries) {
        index = ((index + delta) % count + count) % count;
        if (selectable(index)) {
            SetSelected(index);
            return;
        }
    }
}

void TPopupMenuWindow::ChooseItem(int index)
{
    if (selectable(index) && FMenu->Items(index)->Enabled)
        choose(index);
}

void TPopupMenuWindow::choose(int index)
{
    // Must be set before close, which ends the loop Popup waits on.
    FChosen = index;
    close();
}

void TPopupMenuWindow::acceleratorKey(QChar key)
{
    QVector<int> matches;
    for (int i = 0; i < FRects.size(); ++i)
        if (selectable(i) && FMenu->Items(i)->Accelerator() == key)
            matches.append(i);
    if (matches.isEmpty())
        return;
    if (matches.size() == 1) {
        SetSelected(matches.first());
        if (FMenu->Items(matches.first())->Enabled)
            choose(matches.first());
        return;
    }
    // Several items share the letter: each press moves to the next of them.
    auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > FSelected; });
    // Only moves the highlight; Enter runs the item. With matches 1, 4 and 6, a selection of 4
    // goes to 6, and 6 goes back to 1.
    SetSelected(next != matches.end() ? *next : matches.first());
}

void TPopupMenuWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The shadow colour fills the whole window and stays visible as the frame around the items'
    // picture.
    painter.fillRect(rect(), ToQColor(clBtnShadow));
    const QImage items = FMenu->RenderItems(FSelected, devicePixelRatioF());
    constexpr int frame = TPopupMenu::FrameWidth;
    DrawPictureAt(&painter, rect().adjusted(frame, frame, -frame, -frame), items);
}

void TPopupMenuWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: step(-1); break;
    case Qt::Key_Down: step(1); break;
    case Qt::Key_Home:
        // Clearing the selection makes step start from the edge of the list, skipping what cannot
        // be selected.
        FSelected = -1;
        step(1);
        break;
    case Qt::Key_End:
        FSelected = -1;
        step(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectable(FSelected) && FMenu->Items(FSelected)->Enabled)
            choose(FSelected);
        break;
    case Qt::Key_Escape:
    case Qt::Key_Alt: close(); break;
    default:
        if (!event->text().isEmpty() && event->text()[0].isPrint())
            acceleratorKey(event->text()[0].toLower());
        break;
    }
    event->accept();
}

void TPopupMenuWindow::mouseMoveEvent(QMouseEvent* event)
{
    SetSelected(ItemAt(event->position().toPoint()));
}

void TPopupMenuWindow::mousePressEvent(QMouseEvent* event)
{
    // An open popup also receives presses made outside it.
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    FPressedInside = true;
    event->accept();
}

void TPopupMenuWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press in the menu is the end of the click that
    // opened it, not a choice.
    if (!FPressedInside)
        return;
    FPressedInside = false;
    const int index = ItemAt(event->position().toPoint());
    if (selectable(index) && FMenu->Items(index)->Enabled)
        choose(index);
}

void TPopupMenuWindow::leaveEvent(QEvent*)
{
    SetSelected(-1);
}

// Choosing, Escape, ClosePopup and the menu's destructor all hide the window, so this one place
// releases Popup.
void TPopupMenuWindow::hideEvent(QHideEvent*)
{
    if (FLoop)
        FLoop->quit();
}
