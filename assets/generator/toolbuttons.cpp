// The four large tool buttons of the main window, each in four looks.
// The caption label lies over the band below y = 78, so the signs stay above it.
#include <QPainter>
#include <QtMath>

#include "artgen.h"

namespace artgen {

namespace {

// Every sign, the plate and the composed picture use this one canvas size, so a sign is drawn in
// the button's own coordinates and Compose can lay it at the origin without placing it.
constexpr int kW = 112;
constexpr int kH = 101;

const FolderColours kDarkFolder{QColor(30, 38, 56), QColor(88, 104, 134), QColor(38, 48, 70), QColor(14, 19, 30), QColor(150, 166, 196)};
const QColor kDarkTop(78, 92, 120);
const QColor kDarkBottom(30, 38, 56);
const QColor kDarkEdge(14, 19, 30);
const QColor kSignWhite(240, 245, 252);
const QColor kSignShade(180, 198, 226);

// A dark body with a gloss over its upper half, the surface of every sign.
void PaintDarkBody(QPainter& p, const QPainterPath& body)
{
    // The clip, pen and brush set below end with the matching restore. ConvertSign and StopSign go
    // on painting with the same painter, and a clip left behind would cut off what they add
    // outside the body.
    p.save();
    const QRectF b = body.boundingRect();
    // The shading follows the bounding box, so a body made of several parts gets one continuous
    // run of colour. For the speech bubble it spans y = 8.5 to 72.5, tail included.
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0.0, kDarkTop);
    fill.setColorAt(1.0, kDarkBottom);
    p.setPen(QPen(kDarkEdge, 1.0));
    p.setBrush(fill);
    p.drawPath(body);
    // The gloss is a plain rectangle. Without this clip it would show outside the rounded corners.
    p.setClipPath(body);
    QLinearGradient gloss(b.topLeft(), QPointF(b.left(), b.top() + b.height() * 0.5));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // The bottom edge is raised by half the height, to the point where the gloss gradient reaches
    // alpha 0, so no seam shows. For the body in ConvertSign, 39 high from y = 34.5, both end at y
    // = 54.
    p.drawRect(b.adjusted(1, 1, -1, -b.height() * 0.5));
    p.restore();
}

// cx is the axis of the arrow, shaftHalf and headHalf are half widths, and top, headTop and tip
// are heights on the canvas that must grow in that order. With AddSign's values the shaft runs
// from x = 49 to 63, the head from x = 39 to 73 at y = 29.5, and the point lies at y = 53.
void PaintGreenArrowDown(QPainter& p, qreal cx, qreal top, qreal shaftHalf, qreal headTop, qreal headHalf, qreal tip)
{
    QPainterPath arrow;
    arrow.moveTo(cx - shaftHalf, top);
    arrow.lineTo(cx + shaftHalf, top);
    arrow.lineTo(cx + shaftHalf, headTop);
    arrow.lineTo(cx + headHalf, headTop);
    arrow.lineTo(cx, tip);
    arrow.lineTo(cx - headHalf, headTop);
    arrow.lineTo(cx - shaftHalf, headTop);
    arrow.closeSubpath();
    p.save();
    // The gradient runs across the full width of the head, so the narrower shaft shows only its
    // middle tones and both parts match where they meet.
    QLinearGradient fill(QPointF(cx - headHalf, 0), QPointF(cx + headHalf, 0));
    fill.setColorAt(0.0, kGreenLight);
    fill.setColorAt(1.0, kGreenDark);
    p.setPen(QPen(kGreenEdge, 1.0));
    p.setBrush(fill);
    p.drawPath(arrow);
    // A light rim on the lit side of the shaft.
    p.setPen(QPen(QColor(200, 250, 180, 200), 1.0));
    // Both rim lines lie one unit inside the outline, so the dark edge drawn before them stays
    // visible.
    p.drawLine(QPointF(cx - shaftHalf + 1, top + 1.5), QPointF(cx - shaftHalf + 1, headTop));
    p.drawLine(QPointF(cx - shaftHalf + 1, top + 1), QPointF(cx + shaftHalf - 1, top + 1));
    p.restore();
}

QImage AddSign()
{
    QImage img = NewCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintFolderBack(p, QRectF(22, 20, 68, 54), kDarkFolder, 28, 7, 4);
    PaintPaper(p, QRectF(28, 30, 56, 21));
    PaintGreenArrowDown(p, 56, 3.5, 7, 29.5, 17, 53);
    // The front is painted last and begins at y = 46, while the arrow's point reaches y = 53. It
    // therefore overlaps the lower part of the head, and the arrow seems to go into the folder.
    PaintFolderFront(p, QRectF(22, 46, 68, 28), kDarkFolder, 4);
    return img;
}

QImage SupportSign()
{
    QImage img = NewCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintFolderBack(p, QRectF(22, 12, 68, 62), kDarkFolder, 28, 7, 4);
    PaintPaper(p, QRectF(28, 22, 56, 21));
    // Kept in a variable because the silhouette is clipped to the same rectangle. Back and front
    // both end at y = 74, so a change to one height needs the other changed too.
    const QRectF front(22, 34, 68, 40);
    PaintFolderFront(p, front, kDarkFolder, 4);

    // A person's silhouette on the folder's face.
    p.save();
    // The shoulders are closed at y = 76, below the folder's foot at y = 74. The clip ends at y =
    // 73, which hides that closing line and lets the figure run down into the folder's edge.
    p.setClipRect(front.adjusted(1, 1, -1, -1));
    // The gradient is fixed to the canvas and not to a shape, so the head and the shoulders, drawn
    // separately, share one run of light to shade.
    QLinearGradient person(QPointF(0, 40), QPointF(0, 74));
    person.setColorAt(0.0, kSignWhite);
    person.setColorAt(1.0, kSignShade);
    p.setBrush(person);
    p.setPen(QPen(QColor(20, 28, 44, 160), 1.0));
    QPainterPath shoulders;
    shoulders.moveTo(39.5, 76);
    shoulders.lineTo(39.5, 70);
    shoulders.cubicTo(39.5, 62, 46, 59.5, 56, 59.5);
    shoulders.cubicTo(66, 59.5, 72.5, 62, 72.5, 70);
    shoulders.lineTo(72.5, 76);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.drawEllipse(QPointF(56, 49.5), 7.5, 7.5);
    p.restore();
    return img;
}

// One digit of a seven-segment display; lit segments bright, the others faint.
void PaintDigit(QPainter& p, int x, int y, int digit, const QColor& lit, const QColor& dim)
{
    // Indexed by the digit itself, which must be 0 to 9, as nothing checks it. The letters name
    // the lit segments: 4 is "bcfg", both right-hand bars, the upper left one and the middle.
    static const char* kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    const QString on = QString::fromLatin1(kSegments[digit]);
    // The segments fill a cell 8 wide and 14 high with its top-left corner at x, y. They overlap
    // only in column x + 1, where the left bars meet the horizontal ones.
    const struct
    {
        char name;
        QRect r;
    } segs[] = {
        {'a', QRect(x + 1, y, 5, 2)},
        {'b', QRect(x + 6, y + 1, 2, 6)},
        {'c', QRect(x + 6, y + 7, 2, 6)},
        {'d', QRect(x + 1, y + 12, 5, 2)},
        {'e', QRect(x, y + 7, 2, 6)},
        {'f', QRect(x, y + 1, 2, 6)},
        {'g', QRect(x + 1, y + 6, 5, 2)},
    };
    // Faint ones first: where segments meet, a lit one wins the corner.
    for (const auto& s : segs)
        if (!on.contains(QLatin1Char(s.name)))
            p.fillRect(s.r, dim);
    for (const auto& s : segs)
        if (on.contains(QLatin1Char(s.name)))
            p.fillRect(s.r, lit);
}

QImage ConvertSign()
{
    QImage img = NewCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Edges on half coordinates centre a one-unit pen on a whole unit, which keeps the straight
    // outlines crisp under antialiasing.
    const QRectF body(22.5, 34.5, 67, 39);
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, 4, 4);
    PaintDarkBody(p, bodyPath);

    // Striped bands: the fixed one on the body and the hinged stick opened above it.
    auto stripes = [&](const QRectF& band, const QTransform& t) {
        p.save();
        // The second argument multiplies t into the painter's current transform instead of
        // replacing it. The restore at the end takes it off again, so the next band starts
        // unturned.
        p.setTransform(t, true);
        QPainterPath bandPath;
        bandPath.addRoundedRect(band, 2, 2);
        p.setPen(QPen(kDarkEdge, 1.0));
        p.setBrush(QColor(34, 42, 60));
        p.drawPath(bandPath);
        p.setClipPath(bandPath);
        p.setPen(Qt::NoPen);
        p.setBrush(kSignWhite);
        // Each stripe is 7 wide, leans 6 to the right and repeats every 14. Starting 6 to the left
        // lets the first one cover the band's left end: for a band from x = 22.5 its top edge
        // starts exactly there. What hangs over either end is cut by the clip.
        for (qreal x = band.left() - 6; x < band.right() + 8; x += 14) {
            QPolygonF s;
            s << QPointF(x, band.bottom()) << QPointF(x + 7, band.bottom()) << QPointF(x + 13, band.top()) << QPointF(x + 6, band.top());
            p.drawPolygon(s);
        }
        // The stripes have covered the inner half of the first outline, and the clip would cut
        // away the outer half of a new one. So clipping goes off before the outline is drawn
        // again.
        p.setClipping(false);
        p.setPen(QPen(kDarkEdge, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bandPath);
        p.restore();
    };
    stripes(QRectF(22.5, 34.5, 67, 9), QTransform());
    QTransform open;
    // Turns the stick about the point (23, 33), close to its lower left corner. Read from the last
    // call up: move that point to the origin, rotate, move back. A negative angle lifts the right
    // end, whose lower corner goes from y = 32.5 to about y = 16.4.
    open.translate(23, 33);
    open.rotate(-14);
    open.translate(-23, -33);
    stripes(QRectF(22.5, 23.5, 67, 9), open);
    p.setPen(QPen(kDarkEdge, 1.0));
    p.setBrush(QColor(170, 182, 204));
    // The pivot is drawn after both bands because it has to cover the place where they meet.
    p.drawEllipse(QPointF(26, 33.5), 2.5, 2.5);

    // The time display.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect display(30, 48, 52, 21);
    p.fillRect(display, QColor(60, 74, 100));
    // The smaller fill leaves a frame one unit wide of the lighter colour beneath it.
    p.fillRect(display.adjusted(1, 1, -1, -1), QColor(8, 14, 24));
    const QColor lit(120, 244, 128), dim(24, 46, 34);
    // The display reads 02:45. Digits are 8 wide and set 10 apart within a pair, and the colon's
    // dots take x = 55 and 56 between the pairs. These positions are fixed by hand, so a wider
    // digit means moving them all.
    PaintDigit(p, 36, 52, 0, lit, dim);
    PaintDigit(p, 46, 52, 2, lit, dim);
    p.fillRect(QRect(55, 55, 2, 2), lit);
    p.fillRect(QRect(55, 61, 2, 2), lit);
    PaintDigit(p, 59, 52, 4, lit, dim);
    PaintDigit(p, 69, 52, 5, lit, dim);
    return img;
}

QImage StopSign()
{
    QImage img = NewCanvas(kW, kH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(20.5, 8.5, 71, 52), 13, 13);
    QPainterPath tail;
    // The tail starts at y = 56, inside the bubble that ends at y = 60.5. This overlap lets the
    // union below join them into one outline, with no edge line across the joint.
    tail.moveTo(33, 56);
    tail.lineTo(50, 56);
    tail.lineTo(29.5, 72.5);
    tail.closeSubpath();
    PaintDarkBody(p, bubble.united(tail).simplified());

    // The video-camera sign.
    QLinearGradient white(QPointF(0, 22), QPointF(0, 48));
    white.setColorAt(0.0, kSignWhite);
    white.setColorAt(1.0, kSignShade);
    p.setPen(QPen(QColor(10, 14, 24, 150), 1.0));
    p.setBrush(white);
    p.drawRoundedRect(QRectF(34.5, 22.5, 31, 24), 4, 4);
    // The lens stands 2 units off the camera's body and widens from 8 to 20 units. Both are
    // centred on y = 34.5, the middle of the bubble without its tail.
    QPolygonF lens;
    lens << QPointF(67.5, 30.5) << QPointF(79.5, 24.5) << QPointF(79.5, 44.5) << QPointF(67.5, 38.5);
    p.drawPolygon(lens);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 54, 44));
    p.drawEllipse(QPointF(41, 29), 2.5, 2.5);
    return img;
}

// Compose gives Hover and Pressed a plate, moves the sign for Pressed, and leaves out both plate
// and shadow for Disabled.
enum class Look { Normal, Hover, Pressed, Disabled };

// The plate behind the sign while the pointer is over the button or holds it down.
void PaintPlate(QPainter& p, bool pressed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate(1.5, 1.5, kW - 3, kH - 3);
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    // The held-down plate is darker at the top and lighter at the foot, the reverse of the hover
    // plate, so that it looks sunken.
    if (pressed) {
        fill.setColorAt(0.0, QColor(246, 204, 140, 250));
        fill.setColorAt(1.0, QColor(255, 232, 190, 240));
    } else {
        fill.setColorAt(0.0, QColor(255, 252, 242, 250));
        fill.setColorAt(1.0, QColor(255, 236, 200, 235));
    }
    p.setPen(QPen(pressed ? QColor(206, 116, 18) : kHotOrange, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 7, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pressed ? QColor(150, 80, 10, 70) : QColor(255, 255, 255, 190), 1.0));
    // The inner line is inset by 1 and its radius is 1 smaller, which keeps the two corners
    // parallel.
    p.drawRoundedRect(plate.adjusted(1, 1, -1, -1), 6, 6);
    p.restore();
}

QImage Compose(const QImage& sign, Look look)
{
    QImage img = NewCanvas(kW, kH);
    QPainter p(&img);
    if (look == Look::Disabled) {
        p.drawImage(0, 0, Greyed(sign, 0.55));
        return img;
    }
    if (look != Look::Normal)
        PaintPlate(p, look == Look::Pressed);
    // The shift moves the sign and its shadow together while the plate stays in place. Pressed
    // puts the sign at (1, 1) and the shadow's picture at (1, 3).
    const QPoint shift = look == Look::Pressed ? QPoint(1, 1) : QPoint(0, 0);
    // The shadow has to be drawn before the sign to lie beneath it. It is fainter when pressed, as
    // if the sign were closer to the plate.
    p.drawImage(shift + QPoint(0, 2), SoftShadow(sign, 2, QColor(8, 20, 48, look == Look::Pressed ? 80 : 120)));
    p.drawImage(shift, sign);
    return img;
}

} // namespace

QList<Picture> ToolButtonPictures()
{
    // Each sign is painted once here and then reused for its four looks.
    const struct
    {
        const char* name;
        QImage sign;
    } buttons[] = {{"add", AddSign()}, {"convert", ConvertSign()}, {"stop", StopSign()}, {"support", SupportSign()}};
    const struct
    {
        const char* name;
        Look look;
    } looks[] = {{"normal", Look::Normal}, {"hover", Look::Hover}, {"pressed", Look::Pressed}, {"disabled", Look::Disabled}};
    QList<Picture> out;
    // Four signs in four looks give 16 pictures, grouped by button, with names such as
    // btn_add_normal.png.
    for (const auto& b : buttons)
        for (const auto& l : looks)
            out.append({QStringLiteral("btn_%1_%2.png").arg(QLatin1String(b.name), QLatin1String(l.name)), Compose(b.sign, l.look)});
    return out;
}

} // namespace artgen
