#pragma once

// Popup menus with owner-drawn items (TPopupMenu, TMenuItem).

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QKeySequence>
#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

class QEventLoop;
class TImageList;
class TPopupMenu;

// Asks an owner-drawn item for its size; Width and Height come in with the
// ordinary look's size.
using TMenuMeasureItemEvent = TEvent<TCanvas& /*ACanvas*/, int& /*Width*/, int& /*Height*/>;
// Paints an owner-drawn item into ARect of the canvas.
using TMenuDrawItemEvent = TEvent<TCanvas& /*ACanvas*/, const TRect& /*ARect*/, bool /*Selected*/>;

// The text a menu shows for a shortcut ("Ctrl+D", "Del").
QString ShortCutToText(const QKeySequence& shortCut);

class TMenuItem : public TObject
{
public:
    explicit TMenuItem(const QString& caption = QString(), const QString& hint = QString());

    QString Name;
    QString Caption; // "-" makes the item a separator line
    QString Hint;
    QKeySequence ShortCut;
    bool Enabled = true;
    bool Visible = true;
    int ImageIndex = -1;

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TMenuDrawItemEvent OnDrawItem;

    bool IsLine() const { return Caption == QLatin1String("-"); }
    // The lower-case character after a single "&" of the caption, or a null character.
    QChar Accelerator() const;
    TPopupMenu* Menu() const { return FMenu; }
    void Click();

private:
    friend class TPopupMenu;
    TPopupMenu* FMenu = nullptr;
};

class TPopupMenuWindow;

// A popup menu: a list of items shown at a point by Popup, which returns when
// the menu has closed; the chosen item's OnClick runs after that.
class TPopupMenu : public TObject
{
public:
    TPopupMenu();
    ~TPopupMenu() override;

    // The menu owns its items.
    TMenuItem* Add(const QString& caption, const QString& hint = QString());
    TMenuItem* Add(std::unique_ptr<TMenuItem> item);
    void Delete(int index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const; // EListError outside the list
    int IndexOf(const TMenuItem* item) const;

    // With OwnerDraw, items that have measure and draw events paint themselves;
    // the others keep the ordinary look.
    bool OwnerDraw = false;
    const TImageList* Images = nullptr; // not owned
    TNotifyEvent OnPopup;

    // Shows the menu with its top-left corner at the screen point (moved so
    // that it stays on the screen) and returns when it has closed.
    void Popup(int x, int y);
    void ClosePopup();
    // The open menu's window, or null.
    TPopupMenuWindow* PopupWindow() const { return FWindow; }
    // Runs the enabled, visible item whose ShortCut is key; false when there is none.
    bool IsShortCut(const QKeySequence& key);

    // Layout and painting, shared by the popup window and tests. Rectangles
    // are in the coordinates of the item area (inside the window's frame).
    QVector<TRect> ItemRects() const;
    // The items painted at `ratio` device pixels to the logical one.
    QImage RenderItems(int selected, qreal ratio = 1.0) const;
    static constexpr int FrameWidth = 1;

private:
    QSize measureItem(TCanvas& canvas, const TMenuItem& item) const;
    void drawItem(TCanvas& canvas, const TMenuItem& item, const TRect& r, bool selected) const;
    void defaultMeasure(TCanvas& canvas, const TMenuItem& item, int& width, int& height) const;
    void defaultDraw(TCanvas& canvas, const TMenuItem& item, const TRect& r, bool selected) const;
    void prepareCanvas(TCanvas& canvas) const;

    std::vector<std::unique_ptr<TMenuItem>> FItems;
    TPopupMenuWindow* FWindow = nullptr;
    std::shared_ptr<bool> FAlive;
};

// The window of an open popup menu: highlights the item under the mouse,
// moves with the arrow keys, runs an item by Enter, by its "&" letter or by a
// click, and closes on Escape or a click outside.
class TPopupMenuWindow : public QWidget
{
public:
    TPopupMenuWindow(TPopupMenu* menu, QEventLoop* loop);

    int Selected() const { return FSelected; }
    void SetSelected(int index);
    // The index of the item chosen to run, or -1.
    int Chosen() const { return FChosen; }
    // The item under a point of the window, or -1.
    int ItemAt(const QPoint& pos) const;
    QRect ItemRect(int index) const;
    void Relayout();
    TPopupMenu* Menu() const { return FMenu; }
    // Runs an item as a click on it does; nothing for a line or a disabled item.
    void ChooseItem(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool selectable(int index) const;
    void step(int delta);
    void choose(int index);
    void acceleratorKey(QChar key);

    TPopupMenu* FMenu;
    QEventLoop* FLoop;
    QVector<TRect> FRects;
    int FSelected = -1;
    int FChosen = -1;
    bool FPressedInside = false;
};
