/*
 * A list box that draws its entries itself, each with the same optional picture before the text.
 * The delegate gives the view a fixed row height and, for painting, sends each entry through
 * PaintItem, which sets font and colours, and DrawItem, which draws. The property setters change
 * the fields these read and then ask for a repaint or a new layout. While the focus is elsewhere
 * the current entry is parked in FCurrentAway.
 */
#include "controls/MyListBox.h"

#include "controls/assign.h"
#include "controls/controlpaint.h"

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Hands every entry to the list box's own drawing, through an off-screen
// picture of the entry's rectangle.
class TMyListBoxDelegate : public QStyledItemDelegate
{
public:
    // The box is also the delegate's parent and frees it, so FBox stays valid as long as the view
    // can call it.
    explicit TMyListBoxDelegate(TMyListBox* box)
        : QStyledItemDelegate(box)
        , FBox(box)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.rect.isEmpty())
            return;
        QImage bitmap = NewPicture(option.rect.size(), painter->device()->devicePixelRatioF(), QImage::Format_RGB32);
        // Whole, with the list's colour: the last device row or column may
        // be one that the entry's own drawing covers only in part.
        bitmap.fill(ToQColor(FBox->Color()));
        TCanvas canvas(&bitmap);
        TOwnerDrawState state;
        state.Selected = option.state.testFlag(QStyle::State_Selected);
        state.Focused = option.state.testFlag(QStyle::State_HasFocus);
        // The picture holds just this entry, so the rectangle starts at (0, 0); the place in the
        // list matters only when the picture is drawn back.
        FBox->PaintItem(canvas, index.row(), Rect(0, 0, option.rect.width(), option.rect.height()), state);
        DrawPictureAt(painter, option.rect, bitmap);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), FBox->ItemHeight());
    }

private:
    TMyListBox* FBox;
};

} // namespace

TMyListBox::TMyListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new TMyListBoxDelegate(this));
    // Lets the view measure one entry and use that size for the rest, which holds because sizeHint
    // gives the same height for every row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetColor(clWindow);
}

void TMyListBox::SetImageList(const QList<QImage>& value)
{
    FImageList = value;
    // The entries are painted on the viewport, so the update has to go there and not to the list
    // box itself.
    viewport()->update();
}

void TMyListBox::SetImageIndex(int value)
{
    // Any value is accepted; one outside the image list means no picture, as DrawItem checks the
    // range.
    FImageIndex = value;
    viewport()->update();
}

void TMyListBox::SetItemHeight(int value)
{
    // Zero and negative heights are ignored. A new height needs a layout, not just a repaint,
    // because the view keeps the row positions it worked out from sizeHint.
    if (value > 0 && Assign(FItemHeight, value))
        doItemsLayout();
}

QStringList TMyListBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(item(i)->text());
    return items;
}

void TMyListBox::SetItems(const QStringList& value)
{
    clear();
    addItems(value);
}

TFont TMyListBox::Font() const
{
    return TFont::FromQFont(font(), FFontColor);
}

void TMyListBox::SetFont(const TFont& value)
{
    FFontColor = value.Color;
    setFont(value.ToQFont());
    viewport()->update();
}

void TMyListBox::SetColor(TColor value)
{
    FColor = value;
    // The viewport's base colour is what an empty list (or the space below
    // the last entry) shows.
    SetWidgetColor(this, value);
    SetWidgetColor(viewport(), value);
    viewport()->update();
}

void TMyListBox::PaintItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) const
{
    canvas.Font = Font();
    canvas.Brush.Color = FColor;
    canvas.Brush.Style = bsSolid;
    // These colours are the starting point for DrawItem, which fills with them and then puts its
    // own selection colours on top.
    if (index >= 0 && state.Selected) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
    }
    if (index < 0)
        canvas.FillRect(rect);
    else
        DrawItem(canvas, index, rect, state);
}

void TMyListBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) const
{
    canvas.FillRect(rect);
    // An entry with the focus looks the same as a selected one, even when it is not selected.
    if (state.Selected || state.Focused) {
        canvas.Brush.Color = 0xFFB2B5;
        canvas.Pen.Color = 0xFFB2B5;
        canvas.Rectangle(rect);
        canvas.Font.Color = 0xFF0000;
    }
    int imageWidth = 0;
    if (FImageIndex >= 0 && FImageIndex < FImageList.size()) {
        const QImage& picture = FImageList[FImageIndex];
        const QSize size = PictureSize(picture);
        imageWidth = size.width();
        // Centred in the row: a picture 16 high in a row of 20 starts 2 pixels down. With a width
        // of 16 the text begins at 24, and without a picture at 8.
        canvas.Draw(rect.Left + 4, rect.Top + (FItemHeight - size.height()) / 2, picture);
    }
    // A row past the end draws as empty text instead of reading an item that does not exist.
    const QString text = index < count() ? item(index)->text() : QString();
    canvas.TextOut(rect.Left + imageWidth + 8, rect.Top + (FItemHeight - canvas.TextHeight(text)) / 2, text);
}

void TMyListBox::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        doItemsLayout();
}

void TMyListBox::focusInEvent(QFocusEvent* event)
{
    // NoUpdate moves only the current entry and leaves the selection alone. It happens before the
    // base handler, which would otherwise find no current entry and may choose one itself.
    if (FCurrentAway.isValid())
        selectionModel()->setCurrentIndex(FCurrentAway, QItemSelectionModel::NoUpdate);
    FCurrentAway = QPersistentModelIndex();
    QListWidget::focusInEvent(event);
}

void TMyListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // A persistent index follows its entry when rows are added or removed and turns invalid if the
    // entry is deleted, in which case nothing is restored. Until the focus returns, currentRow()
    // gives -1 although the selection remains.
    FCurrentAway = currentIndex();
    if (FCurrentAway.isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}
