/*
 * Paints a gradient as up to 256 solid strips, working out each strip's edges and colour from its
 * index.
 */
#include "platform/gradient.h"

#include <cmath>

namespace {
// Halves go to the even neighbour, as the original rounding does.
int roundEven(double value)
{
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}
} // namespace

void GradientFillRect(TCanvas& canvas, const TRect& r, TColor first, TColor last, TGradientDirection direction)
{
    if (r.IsEmpty())
        return;
    constexpr int bands = 256;
    const TColor from = ColorToRGB(first);
    const TColor to = ColorToRGB(last);
    const int size = direction == gdTopToBottom ? r.Height() : r.Width();
    const TBrush saved = canvas.Brush;
    canvas.Brush.Style = bsSolid;
    // From 0 to 255, band 0 gives 1 and band 255 exactly 255, so the last colour is reached and
    // the first is not.
    auto channel = [](int a, int b, int i) { return a + roundEven(static_cast<double>(b - a) * (i + 1) / bands); };
    for (int i = 0; i < bands; ++i) {
        const int start = roundEven(static_cast<double>(size) * i / bands);
        // The next band starts from this same value, so strips neither overlap nor leave gaps.
        const int end = roundEven(static_cast<double>(size) * (i + 1) / bands);
        if (end <= start)
            continue;
        canvas.Brush.Color = RGB(channel(GetRValue(from), GetRValue(to), i), channel(GetGValue(from), GetGValue(to), i),
            channel(GetBValue(from), GetBValue(to), i));
        if (direction == gdTopToBottom)
            canvas.FillRect(Rect(r.Left, r.Top + start, r.Right, r.Top + end));
        else
            canvas.FillRect(Rect(r.Left + start, r.Top, r.Left + end, r.Bottom));
    }
    canvas.Brush = saved;
}
