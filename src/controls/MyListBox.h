#pragma once

// The owner-drawn list box of the dialogs (TMyListBox).

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QImage>
#include <QList>
#include <QListWidget>
#include <QPersistentModelIndex>

// State flags of one list entry as the owner drawing sees them.
struct TOwnerDrawState
{
    bool Selected = false;
    bool Focused = false;
};

// An owner-drawn list box: every entry shows the same picture from an image
// list and its text; a selected or focused entry sits in a light violet box
// with blue text.
class TMyListBox : public QListWidget, public TObject
{
    Q_OBJECT

public:
    explicit TMyListBox(QWidget* parent = nullptr);

    // The pictures to choose from; without any the entries show text only.
    const QList<QImage>& ImageList() const { return FImageList; }
    void SetImageList(const QList<QImage>& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);

    QStringList Items() const;
    void SetItems(const QStringList& value);

    TFont Font() const;
    void SetFont(const TFont& value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    // One entry as the list paints it: the brush and font colour set up for
    // the entry's state, then DrawItem; index -1 paints the empty row of an
    // empty list.
    void PaintItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) const;

    // The entry's own drawing over the canvas's current brush and font.
    void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) const;

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The current entry while the focus is elsewhere: a screen reader takes
    // the current entry for the focused one.
    QPersistentModelIndex FCurrentAway;
    QList<QImage> FImageList;
    int FImageIndex = 0;
    int FItemHeight = 16;
    TColor FFontColor = clWindowText;
    TColor FColor = clWindow;
};
