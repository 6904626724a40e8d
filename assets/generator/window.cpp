// The main window's own pictures: the corner sweep, the bottom strip, the grip,
// the tabs above the list, the list's watermark and the splash picture.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include "artgen.h"

namespace artgen {

namespace {

// Fades a picture's alpha to nothing over its right and bottom margins, so that
// it ends without a seam on the colour behind it.
void FadeEdges(QPainter& p, const QSize& size, int fadeRight, int fadeBottom)
{
    p.save();
    // In this mode the canvas keeps its own colours and only has its alpha multiplied by that of
    // the fill, so the black of the gradients never shows. It works on what is already painted, so
    // the call has to come after the drawing.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.setPen(Qt::NoPen);
    QLinearGradient h(QPointF(size.width() - fadeRight, 0), QPointF(size.width(), 0));
    h.setColorAt(0.0, QColor(0, 0, 0, 255));
    h.setColorAt(1.0, QColor(0, 0, 0, 0));
    // The fill covers the whole picture, because before its start the gradient stays at full alpha
    // and changes nothing there. The second fill multiplies again: where both gradients are at
    // half, a quarter of the alpha remains.
    p.fillRect(QRect(QPoint(0, 0), size), h);
    QLinearGradient v(QPointF(0, size.height() - fadeBottom), QPointF(0, size.height()));
    v.setColorAt(0.0, QColor(0, 0, 0, 255));
    v.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(QRect(QPoint(0, 0), size), v);
    p.restore();
}

// Light swept bands and a glow from the top-left corner; shared by the window
// corner and the splash picture.
void PaintSweep(QPainter& p, qreal w, qreal h, int strength)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(0, 0), 1.0);
    glow.setColorAt(0.0, QColor(226, 240, 255, strength));
    glow.setColorAt(1.0, QColor(226, 240, 255, 0));
    QBrush glowBrush(glow);
    // A radial gradient is a circle, so it is defined with radius 1 and stretched by the brush
    // into an ellipse fitting the picture. At 400 by 200 it reaches 380 across and 220 down.
    glowBrush.setTransform(QTransform::fromScale(w * 0.95, h * 1.1));
    p.setBrush(glowBrush);
    p.drawRect(QRectF(0, 0, w, h));

    // Builds one band that starts between y0 and y1 on the left edge and narrows to a quarter of
    // that width on the right. It ends at 1.02 of the width, outside the picture, so its blunt end
    // is not seen. With h = 200 the first band runs from 124 to 160 on the left and from -4 to 5
    // on the right.
    auto band = [&](qreal y0, qreal y1, qreal bend, int alpha) {
        QPainterPath path;
        path.moveTo(0, y0);
        path.cubicTo(w * 0.35, y0 - bend, w * 0.7, h * 0.05, w * 1.02, -h * 0.02);
        path.lineTo(w * 1.02, -h * 0.02 + (y1 - y0) * 0.25);
        path.cubicTo(w * 0.72, h * 0.05 + (y1 - y0) * 0.35, w * 0.38, y1 - bend, 0, y1);
        path.closeSubpath();
        QLinearGradient fill(QPointF(0, 0), QPointF(w, 0));
        fill.setColorAt(0.0, QColor(236, 246, 255, alpha));
        fill.setColorAt(1.0, QColor(236, 246, 255, alpha / 3));
        p.setBrush(fill);
        p.drawPath(path);
    };
    // Multiplying before the integer division keeps the precision: a strength of 120 gives alpha
    // 80 here and 60 for the lower band. Each falls to a third on the right. The strength is used
    // directly as an alpha, so it must stay within 0 to 255.
    band(h * 0.62, h * 0.80, h * 0.30, strength * 2 / 3);
    band(h * 0.86, h * 0.92, h * 0.40, strength / 2);
    p.restore();
}

QImage CornerSweep()
{
    QImage img = NewCanvas(400, 200);
    QPainter p(&img);
    PaintSweep(p, 400, 200, 120);
    // The size is asked for in device-independent units, the units the painter draws in, so the
    // margins stay right if the canvas has a pixel ratio above 1.
    FadeEdges(p, img.deviceIndependentSize().toSize(), 150, 70);
    return img;
}

QImage BottomStrip()
{
    // Nothing in the strip varies from left to right, so it can be repeated or stretched sideways
    // without a seam.
    QImage img = NewCanvas(6, 21);
    QPainter p(&img);
    QLinearGradient fill(QPointF(0, 1), QPointF(0, 21));
    fill.setColorAt(0.0, QColor(168, 196, 232));
    fill.setColorAt(1.0, QColor(214, 229, 248));
    p.fillRect(QRect(0, 0, 6, 21), fill);
    // These two rows replace the top of the gradient with a dark rule and a light line under it,
    // so they must come after the fill.
    p.fillRect(QRect(0, 0, 6, 1), QColor(104, 138, 186));
    p.fillRect(QRect(0, 1, 6, 1), QColor(228, 238, 252));
    return img;
}

QImage GripDots()
{
    QImage img = NewCanvas(11, 11);
    QPainter p(&img);
    // The dots form a triangle in the lower right corner, 4 units apart. A light copy of each is
    // set one unit down and to the right, and the last one ends exactly at the canvas edge: 8 + 1
    // + 2 = 11. The dark dots follow because each shares one pixel with its light copy.
    const QPoint dots[] = {{8, 0}, {4, 4}, {8, 4}, {0, 8}, {4, 8}, {8, 8}};
    for (const QPoint& d : dots)
        p.fillRect(QRect(d + QPoint(1, 1), QSize(2, 2)), QColor(255, 255, 255, 230));
    for (const QPoint& d : dots)
        p.fillRect(QRect(d, QSize(2, 2)), QColor(62, 98, 150, 230));
    return img;
}

// A pale tab with rounded upper corners; its lower edge lies under the rule
// below the tabs, so it is left open.
QImage Tab(const QColor& top, const QColor& bottom, const QColor& edge, const QColor& innerEdge)
{
    QImage img = NewCanvas(66, 29);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle ends at y = 29.5, half a unit below the canvas, so a line along its foot would
    // fall outside the picture.
    const QRectF outer(0.5, 0.5, 65, 29);
    QLinearGradient fill(QPointF(0, 0), QPointF(0, 26));
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawPath(RoundedTopRect(outer, 5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(innerEdge, 1.0));
    // The inner line moves in at the top and the sides but not at the foot, so its sides run down
    // to the canvas edge like the outer ones.
    p.drawPath(RoundedTopRect(outer.adjusted(1, 1, -1, 0), 4));
    return img;
}

} // namespace

QList<Picture> WindowPictures()
{
    // The normal and the hover tab share this fill and differ only in their two edge colours,
    // while the pressed one has a darker fill of its own.
    const QColor paleTop(252, 253, 255), paleBottom(214, 231, 253);
    return {
        {QStringLiteral("image1.png"), CornerSweep()},
        {QStringLiteral("image2.png"), BottomStrip()},
        {QStringLiteral("image3.png"), GripDots()},
        {QStringLiteral("tab_normal.png"), Tab(paleTop, paleBottom, kFrameBlue, QColor(255, 255, 255, 200))},
        {QStringLiteral("tab_hover.png"), Tab(paleTop, paleBottom, kHotOrange, QColor(255, 214, 150, 200))},
        {QStringLiteral("tab_pressed.png"),
            Tab(QColor(232, 242, 255), QColor(200, 222, 252), QColor(112, 150, 204), QColor(255, 255, 255, 140))},
    };
}

QImage ListBackground()
{
    // The mark is drawn on a layer of its own because the fade at the end removes alpha from
    // everything on its canvas. The inner block ends the layer's painter before the layer is drawn
    // onto the final picture.
    QImage layer = NewCanvas(256, 256);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(206, 210, 222);
        const QPointF c(176, 176);
        // A film reel: rim, spokes cut as windows, hub.
        QPainterPath reel;
        reel.addEllipse(c, 70, 70);
        QPainterPath cut;
        for (int i = 0; i < 6; ++i) {
            // Six windows stand 60 degrees apart. Their centres lie 42 from the middle and so 42
            // from each other, which leaves spokes 8 wide between holes of radius 17. The holes
            // end at 59, inside the rim of 70.
            const qreal a = qDegreesToRadians(i * 60.0 + 15.0);
            cut.addEllipse(c + QPointF(qCos(a), qSin(a)) * 42, 17, 17);
        }
        cut.addEllipse(c, 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Subtracting leaves real holes, so the list's grey shows through the windows later.
        p.drawPath(reel.subtracted(cut));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(246, 247, 250), 2.0));
        p.drawEllipse(c, 62, 62);

        // A strip of film running off the reel to the left.
        p.save();
        p.translate(c);
        p.rotate(-24);
        // These coordinates are relative to the reel's centre and turned by 24 degrees, so the
        // strip runs down to the left. Its far end lies outside the canvas, which hides where it
        // stops.
        const QRectF strip(-250, 44, 236, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(strip);
        p.setBrush(QColor(240, 241, 245));
        for (qreal x = strip.left() + 6; x < strip.right() - 6; x += 14) {
            p.drawRoundedRect(QRectF(x, strip.top() + 4, 7, 5), 1.5, 1.5);
            p.drawRoundedRect(QRectF(x, strip.bottom() - 9, 7, 5), 1.5, 1.5);
        }
        // Picture frames 36 wide repeat every 42, which leaves bars of 6. At 12 to 28 from the
        // strip's top they stay clear of the two rows of holes, which take 4 to 9 and 31 to 36.
        for (qreal x = strip.left() + 4; x < strip.right() - 30; x += 42)
            p.drawRect(QRectF(x, strip.top() + 12, 36, 16));
        p.restore();

        // Let the mark die away towards the top and the left, where the list's rows are.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // The fade is centred on the lower right corner. Alpha is still 200 at a distance of 137.5
        // and reaches 0 at 250, so the top-left corner, about 362 away, stays plain grey.
        QRadialGradient fade(QPointF(256, 256), 250);
        fade.setColorAt(0.0, QColor(0, 0, 0, 255));
        fade.setColorAt(0.55, QColor(0, 0, 0, 200));
        fade.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRect(0, 0, 256, 256), fade);
    }
    QImage img = NewOpaque(256, 256, QImage::Format_RGB888);
    img.fill(kListGrey);
    QPainter p(&img);
    p.drawImage(0, 0, layer);
    return img;
}

QImage Splash(const QString& version)
{
    QImage img = NewOpaque(570, 330, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The gradient runs diagonally and ends at y = 420, below the picture. The lower left corner
    // is therefore only about halfway to the caption blue, while the lower right one is past the
    // end and has it in full.
    QLinearGradient sky(QPointF(0, 0), QPointF(300, 420));
    sky.setColorAt(0.0, QColor(72, 118, 186));
    sky.setColorAt(1.0, kCaptionBlue);
    p.fillRect(QRect(0, 0, 570, 330), sky);
    PaintSweep(p, 570, 330, 90);

    // A quiet band along the foot for the credit line.
    p.fillRect(QRect(0, 282, 570, 48), QColor(10, 30, 70, 70));
    p.fillRect(QRect(0, 282, 570, 1), QColor(255, 255, 255, 40));

    p.drawImage(QPoint(40, 76), ProgramIcon(128));

    QFont light(QStringLiteral("Lato"));
    // Sizes are given in pixels, not points, so the text keeps its proportion to the fixed picture
    // whatever the screen's resolution setting.
    light.setPixelSize(50);
    light.setWeight(QFont::Light);
    QFont bold = light;
    bold.setWeight(QFont::Bold);
    const QString maker = QStringLiteral("Zavo ");
    const QString name = QStringLiteral("Clipmill");
    const qreal x = 196, baseline = 150;
    p.setPen(QColor(236, 244, 255));
    p.setFont(light);
    p.drawText(QPointF(x, baseline), maker);
    // The advance includes the trailing space of the first word, and that is the gap before the
    // bold one. Measuring also keeps the title and its rule together if another font stands in for
    // Lato.
    const qreal makerWidth = QFontMetricsF(light).horizontalAdvance(maker);
    p.setPen(Qt::white);
    p.setFont(bold);
    p.drawText(QPointF(x + makerWidth, baseline), name);
    const qreal titleWidth = makerWidth + QFontMetricsF(bold).horizontalAdvance(name);

    p.fillRect(QRectF(x + 2, baseline + 16, titleWidth - 2, 2), QColor(255, 255, 255, 90));
    // Drawn over the start of the pale rule, so it has to come second.
    p.fillRect(QRectF(x + 2, baseline + 16, 48, 2), kGreenLight);

    QFont small(QStringLiteral("Lato"));
    small.setPixelSize(17);
    p.setFont(small);
    p.setPen(QColor(214, 230, 250));
    p.drawText(QPointF(x + 2, baseline + 44), QStringLiteral("Version %1").arg(version));
    small.setPixelSize(15);
    // The painter keeps its own copy of a font, so a changed size takes effect only once it is set
    // again.
    p.setFont(small);
    p.setPen(QColor(190, 210, 238));
    p.drawText(QPointF(x + 2, baseline + 68), QStringLiteral("Batch video converter"));

    QFont credit(QStringLiteral("Lato"));
    credit.setPixelSize(12);
    p.setFont(credit);
    p.setPen(QColor(196, 214, 240));
    // Both credit texts use the same rectangle, 24 in from each side, one aligned left and the
    // other right. Nothing keeps them apart but their length.
    p.drawText(QRectF(24, 282, 522, 48), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("\u00A9 Zavo. All rights reserved."));
    p.drawText(QRectF(24, 282, 522, 48), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Video conversion by ffmpeg"));
    return img;
}

} // namespace artgen
