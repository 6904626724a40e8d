// The artwork generator: paints every picture of the windows with QPainter.
// It runs at build time; its output is compiled into the program as resources.
#pragma once

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QString>

namespace artgen {

// The window colours every picture is made to sit on.
inline const QColor kWindowBlue(129, 164, 209);
inline const QColor kCaptionBlue(21, 66, 139);
inline const QColor kFrameBlue(141, 178, 227);
inline const QColor kPanelBlue(191, 219, 255);
inline const QColor kListGrey(233, 234, 238);

// The accents shared by the set.
inline const QColor kHotOrange(240, 150, 32);
inline const QColor kGreenLight(120, 214, 96);
inline const QColor kGreenDark(30, 128, 40);
inline const QColor kGreenEdge(22, 92, 30);

struct Picture
{
    QString name; // file name under the resource prefix
    QImage image;
};

// The pictures are drawn in logical pixels at a scale of 1 or 2 device pixels
// to each: the same drawing for ordinary screens and, finer, for screens of
// twice the density (written as name@2x).
void SetScale(int scale);
int Scale();

// A transparent ARGB canvas of w x h logical pixels at the scale, the start of
// every PNG picture.
QImage NewCanvas(int w, int h);
// An opaque picture of w x h logical pixels at the scale.
QImage NewOpaque(int w, int h, QImage::Format format);

// Shapes shared by several pictures.
QPainterPath RoundedTopRect(const QRectF& r, qreal radius);
QPainterPath FolderBack(const QRectF& r, qreal tabWidth, qreal tabHeight, qreal radius);

// Colours of one folder: back panel, front panel top and bottom, outline, highlight line.
struct FolderColours
{
    QColor back, frontTop, frontBottom, edge, shine;
};
// `line` is the outline's width in logical pixels.
void PaintFolderBack(QPainter& p, const QRectF& r, const FolderColours& c, qreal tabWidth, qreal tabHeight, qreal radius, qreal line = 1.0);
void PaintFolderFront(QPainter& p, const QRectF& r, const FolderColours& c, qreal radius, qreal line = 1.0);
// A sheet of paper standing in a folder, between its back and its front.
void PaintPaper(QPainter& p, const QRectF& r);

// Greys a picture out as a disabled control shows it: luminance only, faded.
QImage Greyed(const QImage& src, qreal opacity);
// A soft shadow of a picture's alpha, blurred by a box of the given radius.
QImage SoftShadow(const QImage& src, int radius, const QColor& colour);

QList<Picture> ToolButtonPictures();
QList<Picture> WindowPictures();
QList<Picture> SmallPictures();
// The program icon of size x size logical pixels: the shapes it is drawn
// from, painted in order (each clipped to its clip path when it has one), as
// the PNG picture at the scale, and as an SVG document of the same shapes.
struct IconShape
{
    QPainterPath path;
    QBrush fill; // a colour, a linear gradient or none
    QPen outline; // Qt::NoPen for none
    QPainterPath clip; // empty for none
};
QList<IconShape> ProgramIconShapes(int size);
QImage ProgramIcon(int size);
QByteArray ProgramIconSvg(int size);
QImage ListBackground();
QImage Splash(const QString& version);

// Lays every picture out on one review sheet.
QImage ContactSheet(const QList<Picture>& pictures);

} // namespace artgen
