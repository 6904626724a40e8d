#pragma once

// Gradient fills in bands, as the controls draw them.

#include "platform/canvas.h"

enum TGradientDirection { gdTopToBottom, gdLeftToRight };

// Fills r with a gradient from first to last in 256 bands of equal share:
// band i spans round(size * i / 256) to round(size * (i + 1) / 256) and has
// the colour first + round((last - first) * (i + 1) / 256) in each channel.
// Bands that round to nothing are skipped. Clipping of the canvas applies.
void GradientFillRect(TCanvas& canvas, const TRect& r, TColor first, TColor last, TGradientDirection direction = gdTopToBottom);
