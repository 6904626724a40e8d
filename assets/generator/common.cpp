// Shapes and image operations shared by several pictures.
#include <QPainter>
#include <QtMath>
#include <vector>

#include "artgen.h"

namespace artgen {

namespace {
// Keeps the drawing scale and supplies the canvases, folder shapes and pixel filters that the
// pictures are made with. A canvas is allocated in device pixels and tagged with the device pixel
// ratio, so a painter on it works in logical pixels while the loops over scan lines work in device
// pixels. The scale is shared state read when a canvas is created: set it before drawing starts,
// since images made earlier keep their own size and ratio.
int gScale = 1;
} // namespace

void SetScale(int scale)
{
    gScale = scale;
}

int Scale()
{
    return gScale;
}

// The pixels start uninitialised, so the caller has to cover or fill all of them. At scale 2, 16 x
// 16 logical pixels become a 32 x 32 image with ratio 2.
QImage NewOpaque(int w, int h, QImage::Format format)
{
    QImage img(w * gScale, h * gScale, format);
    img.setDevicePixelRatio(gScale);
    return img;
}

QImage NewCanvas(int w, int h)
{
    QImage img = NewOpaque(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QPainterPath RoundedTopRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

QPainterPath FolderBack(const QRectF& r, qreal tabWidth, qreal tabHeight, qreal radius)
{
    const qreal x = r.left(), y = r.top(), w = r.width(), h = r.height();
    // The tab's left corner cannot be rounder than the tab is high: radius 3 on a tab 2 high gives
    // 2.
    const qreal tr = qMin(radius, tabHeight);
    QPainterPath path;
    path.moveTo(x, y + tabHeight + radius);
    path.lineTo(x, y + tr);
    path.quadTo(x, y, x + tr, y);
    path.lineTo(x + tabWidth - tabHeight, y);
    // tabWidth includes the slope: with width 11 and height 3 the flat top ends at x + 8 and the
    // curve meets the body at x + 11.
    path.cubicTo(x + tabWidth - tabHeight * 0.4, y, x + tabWidth - tabHeight * 0.6, y + tabHeight, x + tabWidth, y + tabHeight);
    path.lineTo(x + w - radius, y + tabHeight);
    path.quadTo(x + w, y + tabHeight, x + w, y + tabHeight + radius);
    path.lineTo(x + w, y + h - radius);
    path.quadTo(x + w, y + h, x + w - radius, y + h);
    path.lineTo(x + radius, y + h);
    path.quadTo(x, y + h, x, y + h - radius);
    path.closeSubpath();
    return path;
}

// Rectangles are given as pixel bounds; a 1 px outline runs on the half pixel
// inside them so that both its edges fall on the grid.
void PaintFolderBack(QPainter& p, const QRectF& r, const FolderColours& c, qreal tabWidth, qreal tabHeight, qreal radius, qreal line)
{
    p.save();
    p.setPen(QPen(c.edge, line));
    p.setBrush(c.back);
    const qreal half = line / 2;
    // A stroke straddles its path, hence the inset by half its width: a 0.5 line at scale 2 is
    // inset 0.25 and fills exactly one device pixel.
    p.drawPath(FolderBack(r.adjusted(half, half, -half, -half), tabWidth, tabHeight, radius));
    p.restore();
}

void PaintFolderFront(QPainter& p, const QRectF& r, const FolderColours& c, qreal radius, qreal line)
{
    p.save();
    const qreal half = line / 2;
    const QRectF body = r.adjusted(half, half, -half, -half);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, c.frontTop);
    fill.setColorAt(1.0, c.frontBottom);
    p.setPen(QPen(c.edge, line));
    p.setBrush(fill);
    p.drawRoundedRect(body, radius, radius);
    p.setPen(QPen(c.shine, line));
    const qreal inset = qMax<qreal>(radius, line + half);
    p.drawLine(QPointF(r.left() + inset, r.top() + line + half), QPointF(r.right() - inset, r.top() + line + half));
    p.restore();
}

void PaintPaper(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(QPen(QColor(132, 145, 168), 1.0));
    p.setBrush(QColor(240, 244, 250));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

QImage Greyed(const QImage& src, qreal opacity)
{
    // Straight alpha is needed here: premultiplied colours are already darkened by their alpha,
    // which would falsify the luminance of translucent pixels.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int luma = (qRed(px) * 299 + qGreen(px) * 587 + qBlue(px) * 114) / 1000;
            // Pull the values together so that a dark picture turns a soft grey.
            const int grey = 96 + luma * 100 / 255;
            line[x] = qRgba(grey, grey, grey, qRound(qAlpha(px) * opacity));
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

// One pass of a box blur along rows (horizontal) or columns, over an alpha plane.
void BoxBlur(std::vector<int>& plane, int w, int h, int radius, bool horizontal)
{
    // The running sum still reads old values behind the current position, so results go to a
    // second buffer.
    std::vector<int> out(plane.size());
    const int outer = horizontal ? h : w;
    const int inner = horizontal ? w : h;
    const int span = 2 * radius + 1;
    for (int o = 0; o < outer; ++o) {
        auto at = [&](int i) -> int {
            if (i < 0 || i >= inner)
                return 0;
            return horizontal ? plane[o * w + i] : plane[i * w + o];
        };
        // The window is summed once, then slides by adding the entering value and dropping the
        // leaving one, so the cost per pixel does not grow with the radius. Values outside the
        // plane count as 0. Radius 1 over 0, 255, 0 gives 85, 85, 85.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < inner; ++i) {
            (horizontal ? out[o * w + i] : out[i * w + o]) = sum / span;
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    plane.swap(out);
}

} // namespace

QImage SoftShadow(const QImage& src, int radius, const QColor& colour)
{
    const QImage a = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = a.width(), h = a.height();
    // The radius is in logical pixels, like the rest of the drawing.
    radius = qRound(radius * a.devicePixelRatio());
    std::vector<int> plane(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < w; ++x)
            plane[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
    }
    // Two rounds soften the box's hard falloff and spread the alpha up to twice the radius. The
    // result keeps the source's size, so the source needs that much empty margin or the shadow is
    // cut off.
    for (int pass = 0; pass < 2; ++pass) {
        BoxBlur(plane, w, h, radius, true);
        BoxBlur(plane, w, h, radius, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(a.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = plane[static_cast<size_t>(y) * w + x] * colour.alpha() / 255;
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
        }
    }
    return out;
}

} // namespace artgen
