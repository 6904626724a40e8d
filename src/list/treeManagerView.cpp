// The list view's answers to the list control: pictures, texts, hints, the
// popup menu, the double click, the background's place and the progress
// frame with its marker.
#include "list/treeManager.h"

#include "controls/menuDraw.h"
#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/exceptions.h"
#include "core/mediaprober.h"
#include "core/progress.h"
#include "engine/command.h"

#include <algorithm>
#include <cmath>

namespace {
// Colours the frame's line and, through the pen, the marker block as well.
constexpr TColor FrameColor = RGB(127, 157, 185);
// Taken off on all four sides: a cell of 100 by 20 gets a frame of 90 by 10.
constexpr int FrameInset = 5;
constexpr int MarkerWidth = 15;
} // namespace

QString ItemHint(const TItemData& Item)
{
    return QStringLiteral("[File Name]: %1\n[format]: %2\n[path]: %3")
        .arg(Item.FileName, GCommandManager->FormatOf(Item.FormatIndex), Item.SavePath);
}

QString ItemStateLine(const TItemNodeData& Data, double Fraction, double SecondsLeft)
{
    // A stopped item tells its reason just as a failed one does; the line is empty when no reason
    // was recorded.
    if (Data.Status == isFailed || Data.Status == isStopped)
        return Data.Data.FailReason;
    if (Data.Status != isConverting || Fraction < 0)
        return {};
    // Rounded down, so 0.999 reads 99% and 100% appears only for the full share.
    QString line = QStringLiteral("Converting: %1%").arg(int(std::floor(Fraction * 100)));
    if (SecondsLeft >= 0)
        line += QStringLiteral(", ") + QString::fromStdString(TimeLeftText(SecondsLeft));
    return line;
}

QString ItemStatusText(const TItemNodeData& Data, double Fraction)
{
    switch (Data.Status) {
    case isConverting:
        if (Fraction < 0)
            return QStringLiteral("converting");
        // A share above 1 is held at 100; a negative one has already left as plain "converting".
        return QStringLiteral("converting %1 %").arg(int(std::floor(std::clamp(Fraction, 0.0, 1.0) * 100)));
    case isDone: return QStringLiteral("done");
    case isStopped: return QStringLiteral("stopped");
    case isFailed:
        if (Data.Data.FailReason.isEmpty())
            return QStringLiteral("failed");
        return QStringLiteral("failed: ") + Data.Data.FailReason;
    default: return QStringLiteral("waiting");
    }
}

QString ItemAccessibleText(const TItemNodeData& Data, int Column, PVirtualNode Node)
{
    switch (Column) {
    case 0: return Data.Data.FileName;
    case 1: {
        if (!GCommandManager)
            return {};
        // Asked first because FormatOf raises the range error for an index the catalogue lacks;
        // the cell reads as empty instead.
        if (!GCommandManager->Knows(Data.Data.FormatIndex))
            return {};
        return GCommandManager->FormatOf(Data.Data.FormatIndex);
    }
    case 2: return OutputFolderOf(Data.Data.SavePath);
    case 3: {
        // With no command object the share is -1, the value for unknown.
        return ItemStatusText(Data, GCommand ? GCommand->ItemFraction(Node) : -1);
    }
    default: return {};
    }
}

void PaintProgressFrame(TCanvas& Canvas, const TRect& CellRect, const TItemData& Item)
{
    Canvas.Pen.Color = FrameColor;
    const TRect r = Rect(CellRect.Left + FrameInset, CellRect.Top + FrameInset, CellRect.Right - FrameInset, CellRect.Bottom - FrameInset);
    Canvas.Rectangle(r);
    if (!Item.Running)
        return;
    // The brush is borrowed for the marker and put back afterwards, so later drawing in the cell
    // finds the one it was given.
    const TColor brush = Canvas.Brush.Color;
    const TBrushStyle style = Canvas.Brush.Style;
    Canvas.Brush.Color = Canvas.Pen.Color;
    Canvas.Brush.Style = bsSolid;
    // The marker's position counts from the frame's left edge, fractions dropped: in a cell
    // starting at 200, a MarqueePos of 30.7 puts the block at 235 to 250.
    const int left = r.Left + int(Item.MarqueePos);
    Canvas.FillRect(Rect(left, r.Top, left + MarkerWidth, r.Bottom));
    Canvas.Brush.Color = brush;
    Canvas.Brush.Style = style;
}

void TTreeManager::TreeResize(TObject*)
{
    // Keeps the picture in the lower right corner: a 600 x 400 client area and a 200 x 150 picture
    // give the offsets 400 and 250. A picture larger than the client area gets negative offsets
    // and loses its upper left part.
    const QSize client = Tree->viewport()->size();
    const QSize picture = PictureSize(Tree->Background);
    Tree->BackgroundOffsetX = client.width() - picture.width();
    Tree->BackgroundOffsetY = client.height() - picture.height();
}

void TTreeManager::TreeGetImageIndex(TObject*, PVirtualNode Node, TVTImageKind, int Column, bool&, int& ImageIndex)
{
    const TItemNodeData* data = Tree->GetNodeData<TItemNodeData>(Node);
    if (!data)
        return;
    if (Column == 0) {
        // Statuses that sort after isFailed share the failed picture.
        ImageIndex = std::min(data->Status, isFailed);
        // A row on screen is read before the rows that are not.
        if (GMediaProber && !data->Data.Facts.Known())
            GMediaProber->Prefer(const_cast<TItemNodeData*>(data));
    } else if (Column == 1)
        ImageIndex = -1;
}

void TTreeManager::TreeGetText(TObject*, PVirtualNode Node, int Column, TVSTTextType, QString& CellText)
{
    const TItemNodeData* data = Tree->GetNodeData<TItemNodeData>(Node);
    if (!data || Tree->GetNodeLevel(Node) != 0)
        return;
    // The name goes over whole; the control shortens it to the cell's width when painting. Column
    // 1 stays without text because the progress frame is drawn there.
    if (Column == 0)
        CellText = data->Data.FileName;
    else if (Column == 1)
        CellText.clear();
}

void TTreeManager::TreeGetHint(TObject*, PVirtualNode Node, int Column, QString& HintText)
{
    const TItemNodeData* data = Tree->GetNodeData<TItemNodeData>(Node);
    if (Column != 0 || !data)
        return;
    // Raises the range error for an unknown profile index; the control's RowHint catches it and
    // shows it after the hint pause.
    HintText = ItemHint(data->Data);
    // What the file is; one not read yet is read next.
    const QString facts = FactsLine(data->Data.Facts);
    if (!facts.isEmpty())
        HintText += QLatin1Char('\n') + facts;
    else if (GMediaProber)
        GMediaProber->Prefer(const_cast<TItemNodeData*>(data));
    // Without a command object both values are -1, so no progress line is added.
    const QString state
        = ItemStateLine(*data, GCommand ? GCommand->ItemFraction(Node) : -1, GCommand ? GCommand->ItemSecondsLeft(Node) : -1);
    // A source refused as no media says so once.
    if (!state.isEmpty() && state != facts)
        HintText += QLatin1Char('\n') + state;
}

void TTreeManager::TreeGetPopupMenu(TObject*, PVirtualNode, int Column, const QPoint&, bool&, TPopupMenu*& PopupMenu)
{
    // Only while no run is in progress, when the menu's commands may act.
    if (Column == 0 && GCommand && GCommand->Idle && GMenuDraw)
        PopupMenu = GMenuDraw->Menu();
}

void TTreeManager::TreeColumnDblClick(TObject*, int, Qt::KeyboardModifiers)
{
    // The event brings no node; the press that began the double click has already focused the row
    // under the pointer.
    if (PVirtualNode node = Tree->FocusedNode())
        ShowProperties(node);
}

void TTreeManager::TreeBeforeCellPaint(
    TObject*, TCanvas* TargetCanvas, PVirtualNode Node, int Column, TVTCellPaintMode, TRect CellRect, TRect&)
{
    const TItemNodeData* data = Tree->GetNodeData<TItemNodeData>(Node);
    if (Column != 1 || !data)
        return;
    PaintProgressFrame(*TargetCanvas, CellRect, data->Data);
}
