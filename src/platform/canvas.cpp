#include "platform/canvas.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

QFont TFont::ToQFont() const
{
    // A control paints in a handful of fonts. Handing out copies of one QFont
    // per description keeps the font engine it has resolved: a fresh QFont
    // would look the face up in the font database again at every paint.
    struct TCached
    {
        QString Name;
        int Height;
        int Style;
        QFont Font;
    };
    // Fonts are made on the window's thread only; kept until the process
    // ends, as the font engines they hold must not be released after the
    // application object is gone.
    static std::vector<TCached>& cache = *new std::vector<TCached>;
    const int height = Height > 0 ? Height : 1;
    const int style = (Bold ? 1 : 0) | (Italic ? 2 : 0) | (Underline ? 4 : 0) | (StrikeOut ? 8 : 0);
    for (const TCached& cached : cache)
        if (cached.Height == height && cached.Style == style && cached.Name == Name)
            return cached.Font;
    QFont font(Name);
    font.setPixelSize(height);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    // Bounded: a program that made fonts without end would otherwise keep them all.
    if (cache.size() >= 32)
        cache.erase(cache.begin());
    cache.push_back({Name, height, style, font});
    return font;
}

int TFont::Advance(const QString& text) const
{
    // The same few texts (captions, a row's cells) are measured at every
    // repaint, and measuring shapes the text: the widths are kept. The key
    // is the text and what of the font decides its width.
    static QHash<QString, int>& widths = *new QHash<QString, int>;
    QString key;
    key.reserve(text.size() + Name.size() + 8);
    key += text;
    key += QChar(0);
    key += Name;
    key += QChar(0);
    key += QString::number(Height);
    key += QLatin1Char(Bold ? 'b' : '-');
    key += QLatin1Char(Italic ? 'i' : '-');
    const auto found = widths.constFind(key);
    if (found != widths.constEnd())
        return *found;
    // Bounded: texts that change (a clock, a percentage) would otherwise pile up.
    if (widths.size() >= 1024)
        widths.clear();
    const int width = QFontMetrics(ToQFont()).horizontalAdvance(text);
    widths.insert(key, width);
    return width;
}

QString TFont::Elided(const QString& text, int width) const
{
    // A text whose rounded width is a pixel short of the room fits whole;
    // only the others are measured again for eliding.
    if (Advance(text) + 1 <= width)
        return text;
    return QFontMetrics(ToQFont()).elidedText(text, Qt::ElideRight, std::max(0, width));
}

TFont TFont::FromQFont(const QFont& font, TColor color)
{
    TFont f;
    f.Name = font.family();
    f.Height = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeOut = font.strikeOut();
    f.Color = color;
    return f;
}

namespace {

// Device pixels of a logical length, and back. A tiny slack keeps products
// such as 100 * 1.1 from rounding up past a whole number.
int ToDevice(int logical, qreal ratio)
{
    return static_cast<int>(std::ceil(logical * ratio - 1e-6));
}

int ToLogical(int device, qreal ratio)
{
    return static_cast<int>(std::floor(device / ratio + 1e-6));
}

} // namespace

QImage NewPicture(QSize size, qreal ratio, QImage::Format format)
{
    if (ratio == 1.0)
        return QImage(size, format);
    QImage picture(ToDevice(size.width(), ratio), ToDevice(size.height(), ratio), format);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

void FillPictureArea(QImage& picture, const QRect& area, const QColor& color)
{
    // Rounded outwards: a device pixel that the area covers only in part may
    // still reach the screen, where the widget lies at a fraction of a pixel.
    const qreal r = picture.devicePixelRatio();
    const int left = std::max(0, static_cast<int>(std::floor(area.left() * r + 1e-6)));
    const int top = std::max(0, static_cast<int>(std::floor(area.top() * r + 1e-6)));
    const int right = std::min(picture.width(), ToDevice(area.left() + area.width(), r));
    const int bottom = std::min(picture.height(), ToDevice(area.top() + area.height(), r));
    if (left >= right || top >= bottom)
        return;
    const QRgb pixel = qPremultiply(color.rgba());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line + left, line + right, pixel);
    }
}

void DrawPictureAt(QPainter* painter, const QRect& area, const QImage& picture)
{
    if (picture.devicePixelRatio() == 1.0) {
        painter->drawImage(area.topLeft(), picture);
        return;
    }
    // Rounded up to whole device pixels the picture may reach a little past
    // the area.
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->drawImage(QPointF(area.topLeft()), picture);
    painter->restore();
}

void DrawPictureArea(QPainter& painter, const QRect& area, const QImage& picture)
{
    if (picture.devicePixelRatio() == 1.0) {
        painter.drawImage(area.topLeft(), picture, area);
        return;
    }
    // Drawn whole at the origin the picture meets the device pixels one to
    // one, also where a logical pixel is a fraction of them; the clip keeps
    // the copy to the area.
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

TCanvas::TCanvas(QImage* image)
    : FImage(image)
{
}

int TCanvas::Width() const
{
    return ToLogical(FImage->width(), Ratio());
}

int TCanvas::Height() const
{
    return ToLogical(FImage->height(), Ratio());
}

QRect TCanvas::devicePixels(int x, int y) const
{
    // Edges round to the nearest device pixel, halves up, as the painter
    // fills a scaled rectangle.
    const qreal r = Ratio();
    auto edge = [r](int v) { return static_cast<int>(std::floor(v * r + 0.5 + 1e-6)); };
    const int left = edge(x), top = edge(y);
    return QRect(left, top, std::max(1, edge(x + 1) - left), std::max(1, edge(y + 1) - top)).intersected(FImage->rect());
}

bool TCanvas::inside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < Width() && y < Height() && (!FClipped || FClip.contains(QPoint(x, y)));
}

void TCanvas::beginPainter(QPainter& painter) const
{
    painter.begin(FImage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (FClipped)
        painter.setClipRegion(FClip);
}

void TCanvas::plotLine(QPainter& painter, QPoint from, QPoint to, bool includeEnd) const
{
    if (Pen.Width > 1) {
        QPen pen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawLine(from, to);
        return;
    }
    if (Pen.Style != psDot && (from.x() == to.x() || from.y() == to.y())) {
        // A level or upright line covers a run of whole pixels: the same
        // pixels as the stepping below, filled at once.
        int x1 = from.x(), y1 = from.y(), x2 = to.x(), y2 = to.y();
        if (!includeEnd) {
            if (from == to)
                return;
            // The end pixel is left out: step back one towards the start.
            if (x1 == x2)
                y2 += y1 < y2 ? -1 : 1;
            else
                x2 += x1 < x2 ? -1 : 1;
        }
        painter.fillRect(
            QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), ToQColor(Pen.Color));
        return;
    }
    // Bresenham, as the Windows canvas steps it.
    QVector<QPoint> points;
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    while (true) {
        const bool atEnd = x == to.x() && y == to.y();
        if (atEnd && !includeEnd)
            break;
        if (Pen.Style != psDot || step % 2 == 0)
            points.append(QPoint(x, y));
        ++step;
        if (atEnd)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (Ratio() != 1.0) {
        // A point is a whole logical pixel, however many device pixels it covers.
        const QColor c = ToQColor(Pen.Color);
        for (const QPoint& p : points)
            painter.fillRect(QRect(p, QSize(1, 1)), c);
        return;
    }
    painter.setPen(QPen(ToQColor(Pen.Color), 1));
    painter.drawPoints(points.constData(), static_cast<int>(points.size()));
}

void TCanvas::MoveTo(int x, int y)
{
    PenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    if (Pen.Style != psClear) {
        QPainter painter;
        beginPainter(painter);
        plotLine(painter, PenPos, QPoint(x, y), false);
    }
    PenPos = QPoint(x, y);
}

void TCanvas::Polyline(const QVector<QPoint>& points)
{
    if (points.isEmpty())
        return;
    const QPoint saved = PenPos;
    MoveTo(points.first().x(), points.first().y());
    for (int i = 1; i < points.size(); ++i)
        LineTo(points[i].x(), points[i].y());
    PenPos = saved;
}

void TCanvas::Polygon(const QVector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    QPainter painter;
    beginPainter(painter);
    if (Brush.Style == bsSolid) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(Brush.Color));
        painter.drawPolygon(points.constData(), static_cast<int>(points.size()), Qt::OddEvenFill);
    }
    if (Pen.Style != psClear) {
        for (int i = 0; i < points.size(); ++i)
            plotLine(painter, points[i], points[(i + 1) % points.size()], true);
    }
}

void TCanvas::FillRect(const TRect& r)
{
    if (r.IsEmpty())
        return;
    QPainter painter;
    beginPainter(painter);
    painter.fillRect(r.ToQRect(), ToQColor(Brush.Color));
}

int TCanvas::deviceEdge(int v) const
{
    return static_cast<int>(std::floor(v * Ratio() + 0.5 + 1e-6));
}

int TCanvas::frameWidth() const
{
    // The fewest device pixels a logical pixel covers: a side never reaches
    // past its own logical pixel into what the frame encloses, nor into a
    // frame nested inside it.
    return std::max(1, static_cast<int>(std::floor(Ratio() + 1e-6)));
}

void TCanvas::frameSides(QPainter& painter, const TRect& r, const QColor& color, unsigned sides) const
{
    const qreal ratio = Ratio();
    const int t = frameWidth();
    const int left = deviceEdge(r.Left), top = deviceEdge(r.Top), right = deviceEdge(r.Right), bottom = deviceEdge(r.Bottom);
    const int width = right - left, height = bottom - top;
    painter.save();
    if (ratio != 1.0)
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // In device pixels from here on; the clip stays where it was set.
    if (sides & fsTop)
        painter.fillRect(QRect(left, top, width, std::min(t, height)), color);
    if (sides & fsBottom)
        painter.fillRect(QRect(left, std::max(top, bottom - t), width, std::min(t, height)), color);
    if (sides & fsLeft)
        painter.fillRect(QRect(left, top, std::min(t, width), height), color);
    if (sides & fsRight)
        painter.fillRect(QRect(std::max(left, right - t), top, std::min(t, width), height), color);

    // Drawn in logical pixels, what the frame encloses may begin a device
    // pixel short of a side's inner edge: its own edge is repeated up to it,
    // so that no pixel of what lay under the frame shows between them.
    const int innerLeft = left + (sides & fsLeft ? t : 0), innerRight = right - (sides & fsRight ? t : 0);
    const int innerTop = top + (sides & fsTop ? t : 0), innerBottom = bottom - (sides & fsBottom ? t : 0);
    const int enclosedLeft = sides & fsLeft ? deviceEdge(r.Left + 1) : left;
    const int enclosedRight = sides & fsRight ? deviceEdge(r.Right - 1) : right;
    const int enclosedTop = sides & fsTop ? deviceEdge(r.Top + 1) : top;
    const int enclosedBottom = sides & fsBottom ? deviceEdge(r.Bottom - 1) : bottom;
    if (enclosedLeft < enclosedRight && enclosedTop < enclosedBottom) {
        auto stretch = [&](const QRect& from, const QRect& to) {
            if (!to.isEmpty())
                painter.drawImage(to, FImage->copy(from));
        };
        const int rows = enclosedBottom - enclosedTop;
        stretch(QRect(enclosedLeft, enclosedTop, 1, rows), QRect(innerLeft, enclosedTop, enclosedLeft - innerLeft, rows));
        stretch(QRect(enclosedRight - 1, enclosedTop, 1, rows), QRect(enclosedRight, enclosedTop, innerRight - enclosedRight, rows));
        const int columns = innerRight - innerLeft;
        stretch(QRect(innerLeft, enclosedTop, columns, 1), QRect(innerLeft, innerTop, columns, enclosedTop - innerTop));
        stretch(QRect(innerLeft, enclosedBottom - 1, columns, 1), QRect(innerLeft, enclosedBottom, columns, innerBottom - enclosedBottom));
    }
    painter.restore();
}

void TCanvas::FrameRect(const TRect& r, unsigned sides)
{
    if (r.IsEmpty())
        return;
    QPainter painter;
    beginPainter(painter);
    frameSides(painter, r, ToQColor(Brush.Color), sides);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    QPainter painter;
    beginPainter(painter);
    if (Pen.Style == psClear) {
        // Without a pen the fill is one pixel smaller on the right and bottom.
        if (Brush.Style == bsSolid)
            painter.fillRect(QRect(left, top, right - left - 1, bottom - top - 1), ToQColor(Brush.Color));
        return;
    }
    if (Brush.Style == bsSolid && right - left > 2 && bottom - top > 2)
        painter.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), ToQColor(Brush.Color));
    frameSides(painter, Rect(left, top, right, bottom), ToQColor(Pen.Color), fsAll);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (right <= left || bottom <= top)
        return;
    QPainter painter;
    beginPainter(painter);
    painter.setPen(Pen.Style == psClear ? QPen(Qt::NoPen) : QPen(ToQColor(Pen.Color), 1));
    painter.setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
    QRectF outline(left, top, right - left - 1, bottom - top - 1);
    if (Ratio() != 1.0) {
        // With finer pixels the corners are drawn smooth, the outline down the
        // middle of the logical pixels that the coarse one fills.
        painter.setRenderHint(QPainter::Antialiasing, true);
        outline.translate(0.5, 0.5);
    }
    painter.drawRoundedRect(outline, ellipseWidth / 2.0, ellipseHeight / 2.0);
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    // Every other pixel of the frame inverted, so drawing it twice removes it.
    dottedFrame(r, [](QRgb p) { return qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), qAlpha(p)); });
}

void TCanvas::DrawDottedFrame(const TRect& r, TColor color)
{
    const TColor c = ColorToRGB(color);
    const QRgb dot = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    dottedFrame(r, [dot](QRgb) { return dot; });
}

void TCanvas::dottedFrame(const TRect& r, const std::function<QRgb(QRgb)>& dot)
{
    if (r.IsEmpty())
        return;
    // A dot is a logical pixel along its side and a frame's side across it.
    const int t = frameWidth();
    auto plot = [&](int x, int y, TFrameSide side) {
        if (!inside(x, y))
            return;
        QRect d = devicePixels(x, y);
        if (side == fsTop)
            d = QRect(d.left(), deviceEdge(r.Top), d.width(), t);
        else if (side == fsBottom)
            d = QRect(d.left(), deviceEdge(r.Bottom) - t, d.width(), t);
        else if (side == fsLeft)
            d = QRect(deviceEdge(r.Left), d.top(), t, d.height());
        else
            d = QRect(deviceEdge(r.Right) - t, d.top(), t, d.height());
        d = d.intersected(FImage->rect());
        for (int py = d.top(); py <= d.bottom(); ++py)
            for (int px = d.left(); px <= d.right(); ++px)
                FImage->setPixel(px, py, dot(FImage->pixel(px, py)));
    };
    for (int x = r.Left; x < r.Right; x += 2) {
        plot(x, r.Top, fsTop);
        if (r.Bottom - 1 != r.Top)
            plot(x, r.Bottom - 1, fsBottom);
    }
    for (int y = r.Top + 2; y < r.Bottom - 1; y += 2) {
        plot(r.Left, y, fsLeft);
        if (r.Right - 1 != r.Left)
            plot(r.Right - 1, y, fsRight);
    }
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return clNone;
    const QRect d = devicePixels(x, y);
    if (d.isEmpty())
        return clNone;
    const QRgb p = FImage->pixel(d.topLeft());
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!inside(x, y))
        return;
    const QRgb c = ToQColor(color).rgb();
    const QRect d = devicePixels(x, y);
    for (int py = d.top(); py <= d.bottom(); ++py)
        for (int px = d.left(); px <= d.right(); ++px)
            FImage->setPixel(px, py, c);
}

int TCanvas::TextWidth(const QString& text) const
{
    return Font.Advance(text);
}

int TCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(Font.ToQFont()).height();
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QFont font = Font.ToQFont();
    const QFontMetrics fm(font);
    QPainter painter;
    beginPainter(painter);
    if (Brush.Style == bsSolid)
        painter.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush.Color));
    painter.setFont(font);
    painter.setPen(ToQColor(Font.Color));
    painter.drawText(x, y + fm.ascent(), text);
    PenPos = QPoint(x + fm.horizontalAdvance(text), y);
}

QString TCanvas::StripPrefix(const QString& text, int* underlined)
{
    QString shown;
    shown.reserve(text.size());
    int mark = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                ++i;
            } else if (i + 1 < text.size()) {
                mark = static_cast<int>(shown.size());
            }
            continue;
        }
        shown += text[i];
    }
    if (underlined)
        *underlined = mark;
    return shown;
}

int TCanvas::DrawText(const QString& text, TRect& r, unsigned flags)
{
    const QFont font = Font.ToQFont();
    const QFontMetrics fm(font);
    int underlined = -1;
    QString shown = text;
    if (!(flags & DT_NOPREFIX))
        shown = StripPrefix(text, &underlined);
    if (flags & DT_HIDEPREFIX)
        underlined = -1;
    const int lineHeight = fm.height() + ((flags & DT_EXTERNALLEADING) ? fm.leading() : 0);

    // Lines, each with the index of its first character in `shown`.
    struct Line
    {
        QString text;
        int start;
        int width = 0;
    };
    QVector<Line> lines;
    auto addBrokenLine = [&](const QString& para, int start) {
        if (!(flags & DT_WORDBREAK)) {
            lines.append({para, start});
            return;
        }
        int pos = 0;
        while (true) {
            int end = pos;
            int lastFit = -1;
            while (end <= para.size()) {
                const int next = static_cast<int>(para.indexOf(QLatin1Char(' '), end));
                const int wordEnd = next < 0 ? static_cast<int>(para.size()) : next;
                if (fm.horizontalAdvance(para.mid(pos, wordEnd - pos)) > r.Width() && lastFit >= 0)
                    break;
                lastFit = wordEnd;
                if (next < 0)
                    break;
                end = next + 1;
            }
            if (lastFit < 0 || lastFit >= para.size()) {
                lines.append({para.mid(pos), start + pos});
                return;
            }
            lines.append({para.mid(pos, lastFit - pos), start + pos});
            pos = lastFit;
            while (pos < para.size() && para[pos] == QLatin1Char(' '))
                ++pos;
            if (pos >= para.size())
                return;
        }
    };
    if (flags & DT_SINGLELINE) {
        lines.append({shown, 0});
    } else {
        int start = 0;
        for (int i = 0; i <= shown.size(); ++i) {
            if (i == shown.size() || shown[i] == QLatin1Char('\n') || shown[i] == QLatin1Char('\r')) {
                addBrokenLine(shown.mid(start, i - start), start);
                if (i < shown.size() && shown[i] == QLatin1Char('\r') && i + 1 < shown.size() && shown[i + 1] == QLatin1Char('\n'))
                    ++i;
                start = i + 1;
            }
        }
    }

    // Shaping a line is the dear part of drawing it: each is measured once.
    int widest = 0;
    for (Line& line : lines) {
        line.width = Font.Advance(line.text);
        widest = std::max(widest, line.width);
    }
    const int total = lineHeight * static_cast<int>(lines.size());

    if (flags & DT_CALCRECT) {
        r.Right = r.Left + widest;
        r.Bottom = r.Top + total;
        return total;
    }

    int y = r.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - lineHeight;
    }

    QPainter painter;
    beginPainter(painter);
    if (!(flags & DT_NOCLIP))
        painter.setClipRect(r.ToQRect(), FClipped ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setFont(font);
    painter.setLayoutDirection((flags & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
    const QColor textColor = ToQColor(Font.Color);
    for (const Line& line : lines) {
        const int w = line.width;
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - w;
        if (Brush.Style == bsSolid)
            painter.fillRect(QRect(x, y, w, lineHeight), ToQColor(Brush.Color));
        painter.setPen(textColor);
        painter.drawText(QRect(x, y, w + 1, lineHeight),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine
                | ((flags & DT_RTLREADING) ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
            line.text);
        if (underlined >= line.start && underlined < line.start + line.text.size()) {
            const int at = underlined - line.start;
            const int ux = x + fm.horizontalAdvance(line.text.left(at));
            const int uw = fm.horizontalAdvance(line.text.mid(at, 1));
            const int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
            painter.fillRect(QRect(ux, uy, uw, std::max(1, fm.lineWidth())), textColor);
        }
        y += lineHeight;
    }
    return total;
}

void TCanvas::Draw(int x, int y, const QImage& picture, qreal opacity)
{
    QPainter painter;
    beginPainter(painter);
    painter.setOpacity(opacity);
    // A picture made for another ratio (a 2x one on a 1.5x screen) is
    // resampled smoothly rather than by dropping or doubling pixels.
    if (picture.devicePixelRatio() != Ratio())
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QPointF(x, y), picture);
}

void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect)
{
    QPainter painter;
    beginPainter(painter);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal r = source.devicePixelRatio();
    if (r == 1.0 && Ratio() == 1.0) {
        painter.drawImage(dest.ToQRect(), source, sourceRect.ToQRect());
        return;
    }
    // The source rectangle is in the source's logical pixels.
    const QRectF from(sourceRect.Left * r, sourceRect.Top * r, sourceRect.Width() * r, sourceRect.Height() * r);
    if (r != Ratio())
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(dest.ToQRect()), source, from);
}

void TCanvas::IntersectClipRect(const TRect& r)
{
    FClip = FClipped ? FClip.intersected(r.ToQRect()) : QRegion(r.ToQRect());
    FClipped = true;
}

void TCanvas::ExcludeClipRect(const TRect& r)
{
    const QRegion all = FClipped ? FClip : QRegion(0, 0, Width(), Height());
    FClip = all.subtracted(r.ToQRect());
    FClipped = true;
}

void TCanvas::ResetClip()
{
    FClip = QRegion();
    FClipped = false;
}
