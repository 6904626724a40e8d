/*
 * Implements a panel that paints a single-line caption on a flat face, with a line along any
 * chosen sides. The setters store a value and request a repaint, and Paint works everything out
 * afresh from the fields. The colour is either the panel's own or read from the parent at the time
 * it is needed, so a change there only calls for a repaint.
 */
#include "controls/LinePanelUnit.h"

#include "controls/assign.h"
#include "controls/controlpaint.h"

#include <QEvent>
#include <QPaintEvent>

TLinePanel::TLinePanel(QWidget* parent)
    : QWidget(parent)
{
    // Qt does not erase the background first, so Paint has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(0, 0, 185, 41);
}

void TLinePanel::SetLineColor(TColor value)
{
    if (Assign(FLineColor, value))
        update();
}

void TLinePanel::SetLineBorders(TLineBorders value)
{
    if (Assign(FLineBorders, value))
        update();
}

void TLinePanel::SetCaption(const QString& value)
{
    if (Assign(FCaption, value))
        update();
}

TFont TLinePanel::Font() const
{
    return TFont::FromQFont(font(), FFontColor);
}

void TLinePanel::SetFont(const TFont& value)
{
    FFontColor = value.Color;
    setFont(value.ToQFont());
    update();
}

TColor TLinePanel::Color() const
{
    // The parent is asked on each call and nothing is stored. Without a parent FColor serves even
    // while FParentColor is set.
    return FParentColor && parentWidget() ? ParentColorOf(this) : FColor;
}

void TLinePanel::SetColor(TColor value)
{
    FColor = value;
    FParentColor = false;
    // Children that follow their parent's colour read it from the palette.
    SetWidgetColor(this, value);
    update();
}

void TLinePanel::SetParentColor(bool value)
{
    if (Assign(FParentColor, value))
        update();
}

void TLinePanel::SetAlignment(TAlignment value)
{
    if (Assign(FAlignment, value))
        update();
}

void TLinePanel::SetBorderWidth(int value)
{
    if (!Assign(FBorderWidth, value))
        return;
    // The margins keep a layout's children away from the edge. Paint does not use them: lines and
    // caption are placed on the full area.
    setContentsMargins(value, value, value, value);
    update();
}

void TLinePanel::Paint(TCanvas& canvas) const
{
    const TRect R = Rect(0, 0, width(), height());
    if (R.IsEmpty())
        return;
    // Left alignment needs no flag of its own, as it is the default of the text format.
    unsigned format = DT_SINGLELINE | DT_VCENTER;
    if (FAlignment == taRightJustify)
        format |= DT_RIGHT;
    else if (FAlignment == taCenter)
        format |= DT_CENTER;

    TCanvas& c = canvas;
    c.Brush.Color = Color();
    c.FillRect(R);

    // The border lines are the sides of a frame, each as wide as the others.
    unsigned sides = 0;
    if (FLineBorders.Contains(lbTop))
        sides |= fsTop;
    if (FLineBorders.Contains(lbLeft))
        sides |= fsLeft;
    if (FLineBorders.Contains(lbRight))
        sides |= fsRight;
    if (FLineBorders.Contains(lbBottom))
        sides |= fsBottom;
    // With no side chosen the frame is skipped altogether.
    if (sides) {
        c.Brush.Color = FLineColor;
        c.FrameRect(R, sides);
    }

    c.Font = Font();
    // A clear brush keeps the caption from filling a box over the face and the lines.
    c.Brush.Style = bsClear;
    if (isEnabled()) {
        TRect r = R;
        c.DrawText(FCaption, r, format);
    } else {
        // A disabled caption is drawn twice for an engraved look. On a 185 x 41 panel the light
        // copy uses (1, 1, 186, 42) and the dark one (0, 0, 185, 41); the dark one comes second so
        // that it lies on top.
        TRect r = Rect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
        c.Font.Color = clBtnHighlight;
        c.DrawText(FCaption, r, format);
        r = R;
        c.Font.Color = clBtnShadow;
        c.DrawText(FCaption, r, format);
    }
}

void TLinePanel::paintEvent(QPaintEvent* event)
{
    PaintThroughBitmap(
        this, event->rect(), [this](TCanvas& canvas) { Paint(canvas); }, false);
}

void TLinePanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each of these can change what Paint reads: the enabled state picks the caption's look, and a
    // new parent or palette may alter the colour that Color returns.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        update();
}
