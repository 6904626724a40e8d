/*
 * Draws the entries of a popup menu: a bold caption with its shortcut at the right, a hint line
 * below, an optional gutter for images, and separators. AttachMenu hooks callbacks into the items,
 * through which MeasureItem gives the size and DrawItem or DrawLineItem does the painting.
 * Measuring and drawing share fonts and margins, so a change in one needs the matching change in
 * the other. The callbacks reach this object through a shared cell that the destructor empties,
 * which lets a menu outlive its drawer.
 */
#include "controls/menuDraw.h"

#include "platform/gradient.h"
#include "platform/imagelist.h"
#include "platform/menus.h"

#include <algorithm>

TMenuDraw* GMenuDraw = nullptr;

namespace {
// DT_CALCRECT asks for the size alone: the rectangle is fitted to the text and nothing is drawn.
constexpr unsigned MeasureFlags = DT_CALCRECT | DT_EXTERNALLEADING;

TFont menuFont(bool bold, TColor color = TMenuDraw::TextColor)
{
    TFont font;
    font.Name = QStringLiteral("Trebuchet MS");
    font.SetSize(9);
    font.Bold = bold;
    font.Color = color;
    return font;
}

// Height of text as the formatted text call reports it; width into *width.
int measure(TCanvas& canvas, const QString& text, int* width)
{
    TRect r;
    const int height = canvas.DrawText(text, r, MeasureFlags);
    *width = r.Width();
    return height;
}

const TImageList* imagesOf(const TMenuItem* item)
{
    // Null stands for a menu without images and makes the callers leave out the gutter.
    return item->Menu() ? item->Menu()->Images : nullptr;
}

void drawGutter(TCanvas& canvas, const TRect& r)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = TMenuDraw::GutterColor;
    // The right edge is GutterWidth itself, not counted from r.Left, so this expects rows that
    // begin at x 0.
    canvas.FillRect(Rect(r.Left, r.Top, TMenuDraw::GutterWidth, r.Bottom));
    canvas.Pen.Color = TMenuDraw::LineColor;
    canvas.MoveTo(TMenuDraw::GutterWidth, r.Top);
    canvas.LineTo(TMenuDraw::GutterWidth, r.Bottom);
}
} // namespace

TMenuDraw::TMenuDraw()
    : FSelf(std::make_shared<TMenuDraw*>(this))
{
}

TMenuDraw::~TMenuDraw()
{
    *FSelf = nullptr;
}

// Hooks the items the menu holds at this moment; one added later has no callbacks until the menu
// is attached again. Passing null only forgets the menu, and items hooked before keep their
// callbacks.
void TMenuDraw::AttachMenu(TPopupMenu* menu)
{
    FMenu = menu;
    if (!menu)
        return;
    menu->OwnerDraw = true;
    // The lambdas copy this pointer to the shared cell instead of capturing this, so they can find
    // out that the drawer is gone.
    const std::shared_ptr<TMenuDraw*> self = FSelf;
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        item->OnMeasureItem = [self](TObject* sender, TCanvas& canvas, int& width, int& height) {
            if (*self)
                (*self)->MeasureItem(sender, canvas, width, height);
        };
        if (item->IsLine())
            item->OnDrawItem = [self](TObject* sender, TCanvas& canvas, const TRect& r, bool selected) {
                if (*self)
                    (*self)->DrawLineItem(sender, canvas, r, selected);
            };
        else
            item->OnDrawItem = [self](TObject* sender, TCanvas& canvas, const TRect& r, bool selected) {
                if (*self)
                    (*self)->DrawItem(sender, canvas, r, selected);
            };
    }
}

void TMenuDraw::MeasureItem(TObject* Sender, TCanvas& ACanvas, int& Width, int& Height)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    // Caption and shortcut are measured in bold because DrawItem paints them so; the regular font
    // would give too small a width.
    ACanvas.Font = menuFont(true);
    int captionWidth = 0;
    const int captionHeight = measure(ACanvas, item->Caption, &captionWidth);
    if (!item->ShortCut.isEmpty()) {
        int shortCutWidth = 0;
        measure(ACanvas, ShortCutToText(item->ShortCut), &shortCutWidth);
        // The 8 pixels keep the shortcut apart from the caption, as both are drawn into the same
        // rectangle.
        captionWidth += shortCutWidth + 8;
    }
    // An empty hint takes no line, so that an item without one is a single
    // line and a separator stays thin.
    int hintWidth = 0;
    int hintHeight = 0;
    if (!item->Hint.isEmpty()) {
        ACanvas.Font = menuFont(false);
        hintHeight = measure(ACanvas, item->Hint, &hintWidth);
    }
    // A caption of 100 with a shortcut of 40 makes 148; beside a hint of 120 the wider one counts,
    // and the side margins of 4 each give 156 before the gutter.
    Width = std::max(captionWidth, hintWidth) + 8 + (imagesOf(item) ? GutterWidth : 0);
    // Caption 16 and hint 14 give 38: the caption starts at 2, the hint at 20 and ends at 34,
    // which leaves 4 below.
    Height = captionHeight + hintHeight + 8;
}

void TMenuDraw::DrawItem(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool Selected)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    const TImageList* images = imagesOf(item);
    const TColor textColor = item->Enabled ? TextColor : DisabledTextColor;
    ACanvas.Font = menuFont(true, textColor);
    int unused = 0;
    // Measured while the bold font is set, since the split of the selection and the top of the
    // hint both depend on this height.
    const int captionHeight = measure(ACanvas, item->Caption, &unused);

    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = ItemBackground;
    ACanvas.FillRect(ARect);
    if (images)
        drawGutter(ACanvas, ARect);

    if (Selected) {
        // A rounded clip of 3 x 3 corners leaves out the corner pixels.
        for (const QPoint corner : {QPoint(ARect.Left, ARect.Top), QPoint(ARect.Right - 1, ARect.Top), QPoint(ARect.Left, ARect.Bottom - 1),
                 QPoint(ARect.Right - 1, ARect.Bottom - 1)})
            ACanvas.ExcludeClipRect(Rect(corner.x(), corner.y(), corner.x() + 1, corner.y() + 1));
        if (!item->Hint.isEmpty()) {
            // The upper gradient ends where the hint begins: with the row's top at 20 and a
            // caption of 16, at 40. The minimum keeps the split inside a row that is too low.
            const int split = std::min(ARect.Bottom, ARect.Top + captionHeight + 4);
            GradientFillRect(ACanvas, Rect(ARect.Left, ARect.Top, ARect.Right, split), SelectionLight, SelectionDark);
            GradientFillRect(ACanvas, Rect(ARect.Left, split, ARect.Right, ARect.Bottom), SelectionLowerStart, SelectionLight);
        } else {
            GradientFillRect(ACanvas, ARect, SelectionLight, SelectionDark);
        }
        ACanvas.ResetClip();
        // The outline of the same 3 x 3 rounding: every edge, no corner pixel.
        ACanvas.Pen.Color = LineColor;
        // LineTo leaves out its end point, so this edge covers Left + 1 to Right - 2. The other
        // three edges use the same rule to stop short of the corners.
        ACanvas.MoveTo(ARect.Left + 1, ARect.Top);
        ACanvas.LineTo(ARect.Right - 1, ARect.Top);
        ACanvas.MoveTo(ARect.Right - 1, ARect.Top + 1);
        ACanvas.LineTo(ARect.Right - 1, ARect.Bottom - 1);
        ACanvas.MoveTo(ARect.Right - 2, ARect.Bottom - 1);
        ACanvas.LineTo(ARect.Left, ARect.Bottom - 1);
        ACanvas.MoveTo(ARect.Left, ARect.Bottom - 2);
        ACanvas.LineTo(ARect.Left, ARect.Top);
    }

    // With a clear brush the texts get no background of their own, and the gradient stays visible
    // behind them.
    ACanvas.Brush.Style = bsClear;
    const int left = ARect.Left + 4 + (images ? GutterWidth : 0);
    TRect caption = Rect(left, ARect.Top + 2, ARect.Right - 4, ARect.Bottom);
    ACanvas.DrawText(item->Caption, caption, DT_LEFT | DT_TOP);
    if (!item->ShortCut.isEmpty())
        ACanvas.DrawText(ShortCutToText(item->ShortCut), caption, DT_RIGHT | DT_TOP);

    ACanvas.Font = menuFont(false, textColor);
    TRect hint = Rect(left, ARect.Top + captionHeight + 4, ARect.Right - 4, ARect.Bottom);
    ACanvas.DrawText(item->Hint, hint, DT_LEFT | DT_TOP);

    // A negative index means no picture; the gutter is drawn all the same, so the captions stay
    // aligned.
    if (images && item->ImageIndex >= 0)
        images->Draw(ACanvas, ARect.Left + 4, ARect.Top + 2, item->ImageIndex, true);
}

void TMenuDraw::DrawLineItem(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    const TImageList* images = imagesOf(item);
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = SeparatorBackground;
    ACanvas.FillRect(ARect);
    ACanvas.Pen.Color = LineColor;
    // A dark line with a light one right below it makes the separator look engraved.
    ACanvas.MoveTo(ARect.Left, ARect.Bottom - 2);
    ACanvas.LineTo(ARect.Right, ARect.Bottom - 2);
    ACanvas.Pen.Color = SeparatorLight;
    ACanvas.MoveTo(ARect.Left, ARect.Bottom - 1);
    ACanvas.LineTo(ARect.Right, ARect.Bottom - 1);

    if (!item->Hint.isEmpty()) {
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Bold = true;
        ACanvas.Font.Color = TextColor;
        TRect heading = Rect(ARect.Left + 4 + (images ? 6 : 0), ARect.Top, ARect.Right - 4, ARect.Bottom);
        ACanvas.DrawText(item->Hint, heading, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    } else if (images) {
        // Drawn after the two lines, so it covers their left ends and the gutter runs on unbroken.
        // A separator with a heading has no gutter and keeps its lines at full width.
        drawGutter(ACanvas, ARect);
    }
}
