/*
 * Paints a progress bar from its range, position, orientation and five colours. The setters store
 * a value and ask for a redraw, at once with repaint or later with update; paintEvent then leads
 * to Paint. Paint gets the fill's edge from FillEnd and draws the band, the fill, the edge lines
 * and the border into a picture of its own, in that order, since later steps read or cover earlier
 * pixels. The range setters keep Min at or below Max, while Position may exceed Max.
 */
#include "controls/FSProgressBar.h"

#include "controls/assign.h"
#include "controls/controlaccessible.h"
#include "controls/controlpaint.h"

#include <QAccessible>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Draws n + 1 one-pixel lines whose colour runs from `first` to `last`. The
// channels are read from the stored values (system colour codes are not
// resolved) and advanced in double precision after every line.
template<typename DrawLine> void LineGradient(TCanvas& canvas, TColor first, TColor last, int n, DrawLine drawLine)
{
    if (n < 0)
        return;
    double r = GetRValue(first), g = GetGValue(first), b = GetBValue(first);
    // A band one line high has no steps; it shows its first colour.
    const double dr = n > 0 ? (GetRValue(last) - r) / n : 0.0;
    const double dg = n > 0 ? (GetGValue(last) - g) / n : 0.0;
    const double db = n > 0 ? (GetBValue(last) - b) / n : 0.0;
    // The step is added before rounding, so fractions are not lost: a channel from 0 to 10 with n
    // = 4 gives 0, 2, 5, 8, 10.
    for (int i = 0; i <= n; ++i) {
        canvas.Pen.Color = RGB(static_cast<int>(RoundHalfEven(r)), static_cast<int>(RoundHalfEven(g)), static_cast<int>(RoundHalfEven(b)));
        drawLine(i);
        r += dr;
        g += dg;
        b += db;
    }
}

} // namespace

TFSProgressBar::TFSProgressBar(QWidget* parent)
    : QWidget(parent)
{
    InstallControlAccessibility();
    // Every pixel comes from the bar's own picture: nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 16);
    // The scheme starts as csCustom, so this counts as a change and fills the colours, which are
    // all zero until then.
    SetColorScheme(csDesert);
}

// The values follow the field order of TProgressBarColors, with red in the lowest byte: 0x005680
// has red 0x80, green 0x56 and blue 0. csCustom falls through to five zero colours, so
// SetColorScheme must not copy its result.
TProgressBarColors TFSProgressBar::SchemeColors(TColorScheme scheme)
{
    switch (scheme) {
    case csCustom: break;
    case csDesert: return {0x005680, 0xC6ECFF, 0xFFFFFF, 0x9BDEFF, 0x007BB7};
    case csGrass: return {0x156F37, 0xCBF5DC, 0xFFFFFF, 0xC9F5DB, 0x28C162};
    case csSilver: return {0x6B6B6B, 0xE0E0E0, 0xFFFFFF, 0xF0F0F0, 0xADADAD};
    case csSky: return {0xB35900, 0xFFEAD5, 0xFFFFFF, 0xFFEEDD, 0xFFAE5E};
    case csRose: return {0x00009D, 0xD7D7FF, 0xFFFFFF, 0xE8E8FF, 0x8080FF};
    case csSun: return {0x006464, 0xCEFFFF, 0xFFFFFF, 0xDFFFFF, 0x05BCDC};
    case csHackers: return {0x000000, 0x005500, 0x008000, 0x91ECAE, 0x00AA00};
    case csNight: return {0x000000, 0x804000, 0xA85400, 0xFFCB97, 0xEC7600};
    case csVelvet: return {0x000000, 0x000059, 0x46468C, 0x9F9FF2, 0x4848BB};
    case csMetal: return {0x000000, 0x464646, 0x6F6F6F, 0xCECECE, 0x737373};
    case csViolet: return {0x000000, 0x800040, 0xCA0065, 0xFFB7DB, 0xFF3399};
    case csToxic: return {0x000000, 0x2C5656, 0x3E7B7B, 0xBCDEDE, 0x468E8E};
    }
    return {};
}

void TFSProgressBar::SetColor(int index, TColor value)
{
    switch (index) {
    case ciBorder: FColors.ColorBorder = value; break;
    case ciBackFace: FColors.BackColorFace = value; break;
    case ciBackGrad: FColors.BackColorGrad = value; break;
    case ciForeFace: FColors.ForeColorFace = value; break;
    case ciForeGrad: FColors.ForeColorGrad = value; break;
    // An unknown index leaves the colours and the scheme as they were.
    default: return;
    }
    FColorScheme = csCustom;
    update();
}

void TFSProgressBar::SetColorScheme(TColorScheme value)
{
    if (!Assign(FColorScheme, value))
        return;
    if (value != csCustom)
        FColors = SchemeColors(value);
    update();
}

// A refused value is dropped silently, so order matters when the range moves: from 0..100 to
// 200..300, Max must be set first, or SetMin(200) is ignored.
void TFSProgressBar::SetMax(int value)
{
    if (value >= FMin && Assign(FMax, value))
        repaint();
}

void TFSProgressBar::SetMin(int value)
{
    if (value <= FMax && Assign(FMin, value))
        repaint();
}

void TFSProgressBar::SetPosition(int value)
{
    // There is no upper check; FillEnd and Paint cope with a position above Max. An unchanged
    // value brings neither a repaint nor an accessibility event.
    if (value < FMin || !Assign(FPosition, value))
        return;
    repaint();
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

void TFSProgressBar::SetStep(int value)
{
    if (Assign(FStep, value))
        repaint();
}

// The widget keeps its size; width and height are not swapped.
void TFSProgressBar::SetOrientation(TProgressBarOrientation value)
{
    if (Assign(FOrientation, value))
        update();
}

int TFSProgressBar::FillEnd() const
{
    const int w = width(), h = height();
    // With an empty range the fraction is undefined: the bar shows empty at
    // Min and full above it.
    const double range = static_cast<double>(FMax) - FMin;
    const double done = static_cast<double>(FPosition) - FMin;
    const double fraction = range != 0 ? done / range : (done > 0 ? 1.0 : 0.0);
    // The border takes two columns: at width 200, half done gives 198 * 0.5 = 99.
    if (FOrientation == pbHorizontal)
        return RoundHalfEvenToInt((w - 2) * fraction);
    // Rows count from the top, so the fill height is subtracted: at height 102, a quarter done
    // gives 102 - 26 = 76, empty gives 101 and full gives 1.
    return h - RoundHalfEvenToInt((h - 2) * std::abs(fraction) + 1);
}

void TFSProgressBar::Paint(TCanvas& canvas) const
{
    const int w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    QImage bitmap = NewPicture(QSize(w, h), canvas.Ratio(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    TCanvas c(&bitmap);
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;

    if (FOrientation == pbHorizontal) {
        const int f = FillEnd();
        LineGradient(c, FColors.BackColorFace, FColors.BackColorGrad, h - 2, [&](int i) {
            c.MoveTo(1, i);
            c.LineTo(w, i);
        });
        // The fill may run far past the bitmap when Position is above Max.
        const int fillTo = std::clamp(f, 0, w + 1);
        // With n = h the last line falls below the picture, so the visible fill stops one step
        // short of ForeColorGrad.
        LineGradient(c, FColors.ForeColorFace, FColors.ForeColorGrad, h, [&](int i) {
            c.MoveTo(0, i);
            c.LineTo(fillTo, i);
        });
        // The edge lines take their colours from pixels already drawn, so the gradients must come
        // first.
        c.Pen.Color = c.Pixel(1, 1);
        c.MoveTo(1, 1);
        c.LineTo(1, h);
        c.Pen.Color = c.Pixel(2, h - 2);
        // At f = 0 this line lands in column 0, where the border covers it; past the right side it
        // is left out.
        if (f >= 0 && f < w) {
            c.MoveTo(f, 1);
            c.LineTo(f, h);
        }
    } else {
        const int t = FillEnd();
        LineGradient(c, FColors.BackColorFace, FColors.BackColorGrad, w - 2, [&](int i) {
            c.MoveTo(i, 1);
            c.LineTo(i, h);
        });
        // Above Max the top row turns negative; the line then starts just outside the picture.
        const int fillFrom = std::max(t, -1);
        LineGradient(c, FColors.ForeColorFace, FColors.ForeColorGrad, w, [&](int i) {
            c.MoveTo(i, fillFrom);
            c.LineTo(i, h);
        });
        c.Pen.Color = c.Pixel(2, h - 2);
        c.MoveTo(1, h - 2);
        c.LineTo(w, h - 2);
        c.Pen.Color = c.Pixel(w - 3, h - 3);
        if (t >= 0 && t < h) {
            c.MoveTo(1, t);
            c.LineTo(w, t);
        }
    }
    c.Brush.Color = FColors.ColorBorder;
    // Drawn last, to cover what the gradients left on the outermost pixels.
    c.FrameRect(Rect(0, 0, w, h));

    canvas.CopyRect(Rect(0, 0, w, h), bitmap, Rect(0, 0, w, h));
}

void TFSProgressBar::paintEvent(QPaintEvent* event)
{
    PaintThroughBitmap(
        this, event->rect(), [this](TCanvas& canvas) { Paint(canvas); }, false);
}
