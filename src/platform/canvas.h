#pragma once

// The canvas the controls paint on (TCanvas), and its rectangles, pens, brushes and fonts.

#include "platform/color.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>

#include <functional>

// A rectangle as the painting calls take it: right and bottom are outside.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}

enum TPenStyle { psSolid, psDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

// Sides of a frame, to draw some of them.
enum TFrameSide : unsigned { fsTop = 1, fsLeft = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TPen
{
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TFont
{
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = 11; // character height in pixels
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clWindowText;

    void SetSize(int points) { Height = (points * 96 + 36) / 72; }
    QFont ToQFont() const;
    // The width of a text in this font, in pixels, as QFontMetrics gives it.
    int Advance(const QString& text) const;
    // The text, cut with an ellipsis where it is wider than `width`.
    QString Elided(const QString& text, int width) const;
    static TFont FromQFont(const QFont& font, TColor color = clWindowText);
};

// Flags of DrawText.
enum : unsigned {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_HIDEPREFIX = 0x100000,
    DT_RTLREADING = 0x20000,
};

// A picture of `size` logical pixels at `ratio` device pixels to each: the
// scratch picture a control paints on before its pixels reach the screen.
// Where the ratio is fractional the picture covers the size rounded up.
QImage NewPicture(QSize size, qreal ratio, QImage::Format format);

// Fills the device pixels of a 32-bit picture made by NewPicture that the
// logical `area` touches, also those it covers only in part: the pixels a
// paint may leave out at a fractional ratio, which must not reach the
// screen unset.
void FillPictureArea(QImage& picture, const QRect& area, const QColor& color);

// Copies a picture made by NewPicture for `area` onto a painter, pixel for pixel.
class QPainter;
void DrawPictureAt(QPainter* painter, const QRect& area, const QImage& picture);

// Copies the logical `area` of a picture made by NewPicture for a whole widget
// onto the widget's painter, pixel for pixel.
void DrawPictureArea(QPainter& painter, const QRect& area, const QImage& picture);

// The size a picture paints at, in logical pixels.
inline QSize PictureSize(const QImage& picture)
{
    return picture.deviceIndependentSize().toSize();
}

// Painting with the semantics of the Windows canvas on a QImage: rectangles
// exclude their right and bottom edges, lines exclude their end point,
// Rectangle outlines with the pen and fills with the brush, text is drawn on
// an opaque background unless the brush is clear.
//
// Coordinates are logical pixels. A picture with a device pixel ratio above 1
// gets the same drawing at its finer resolution: a logical pixel covers
// `Ratio()` device pixels each way, and text, edges and pictures are drawn
// with that detail. Where the ratio is fractional, logical pixels cover
// whole device pixels of two widths; the one-pixel sides of frames
// (FrameRect, Rectangle, the focus rectangle) are all of one width instead,
// laid against the frame's outer edge, and what the frame encloses reaches
// out to meet their inner edge.
class TCanvas
{
public:
    explicit TCanvas(QImage* image);

    TPen Pen;
    TBrush Brush;
    TFont Font;
    QPoint PenPos;

    QImage* Image() const { return FImage; }
    qreal Ratio() const { return FImage->devicePixelRatio(); }
    // The size in logical pixels.
    int Width() const;
    int Height() const;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const QVector<QPoint>& points);
    void Polygon(const QVector<QPoint>& points);
    void FillRect(const TRect& r);
    // A frame of the brush's colour: each side is one logical pixel, the
    // same whole number of device pixels on every side at any ratio.
    void FrameRect(const TRect& r, unsigned sides = fsAll);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void DrawFocusRect(const TRect& r);
    // The focus rectangle's dots in one colour: for a picture whose pixels
    // cannot be inverted, as a transparent one.
    void DrawDottedFrame(const TRect& r, TColor color);

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    void TextOut(int x, int y, const QString& text);
    // Returns the height of the text; with DT_CALCRECT only measures and
    // widens or narrows r to the text.
    int DrawText(const QString& text, TRect& r, unsigned flags);

    void Draw(int x, int y, const QImage& picture, qreal opacity = 1.0);
    void CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect);

    void IntersectClipRect(const TRect& r);
    void ExcludeClipRect(const TRect& r);
    void ResetClip();

    // "&x" underlines x and "&&" is one "&"; returns the text to show and the
    // index of the underlined character, or -1.
    static QString StripPrefix(const QString& text, int* underlined);

private:
    void beginPainter(QPainter& painter) const;
    void plotLine(QPainter& painter, QPoint from, QPoint to, bool includeEnd) const;
    void frameSides(QPainter& painter, const TRect& r, const QColor& color, unsigned sides) const;
    // The device edge of logical coordinate v, as the painter rounds it.
    int deviceEdge(int v) const;
    // The device pixels across a frame's side.
    int frameWidth() const;
    // The device pixels that logical pixel (x, y) covers.
    QRect devicePixels(int x, int y) const;
    bool inside(int x, int y) const;
    void dottedFrame(const TRect& r, const std::function<QRgb(QRgb)>& dot);

    QImage* FImage;
    QRegion FClip;
    bool FClipped = false;
};
