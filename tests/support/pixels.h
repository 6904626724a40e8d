#pragma once

// Pixel helpers shared by the tests of what is drawn: every control paints on
// a canvas, and the tests look at the pixels that matter.

#include "platform/canvas.h"

#include <QImage>
#include <QRect>

inline TColor At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

inline TColor At(const QImage& image, const QPoint& p)
{
    return At(image, p.x(), p.y());
}

// Bounds of the pixels of exactly one colour (system colours resolved),
// within a part of the picture or all of it.
inline QRect Find(const QImage& image, TColor color, QRect within = QRect())
{
    if (within.isNull())
        within = image.rect();
    const TColor wanted = ColorToRGB(color);
    QRect r;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (At(image, x, y) == wanted)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// A picture of `size` filled with magenta, which no control paints, after
// `paint` drew on it.
template<typename Paint> QImage RenderWith(QSize size, Paint paint)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TCanvas canvas(&image);
    paint(canvas);
    return image;
}

// A control painted by its Paint(TCanvas&) at its own size.
template<typename Control> QImage Render(Control& control)
{
    return RenderWith(control.size(), [&](TCanvas& canvas) { control.Paint(canvas); });
}
