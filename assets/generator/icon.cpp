// The program icon: one list of shapes, painted at each PNG size and written
// as the scalable SVG that desktops enlarge beyond the largest PNG.
#include <QPainter>
#include <QtMath>

#include "artgen.h"

namespace artgen {

// Describes the program icon as an ordered list of shapes and turns that one list into either
// pixels or SVG text. The geometry is in logical units from 0 to the size, and sizes below 32 drop
// the margin and the arrows. Order is stacking order: later shapes cover earlier ones in both
// outputs. The SVG writer handles solid colours and linear gradients and writes another kind of
// fill as none, so a new brush style in the list needs matching code there.
QList<IconShape> ProgramIconShapes(int size)
{
    QList<IconShape> shapes;
    const qreal s = size;
    // Rounded to whole pixels so the tile's edge stays on the grid: 32 gives 2, 256 gives 15, and
    // 16 has no margin.
    const qreal m = size >= 32 ? qRound(s * 0.06) : 0;
    const qreal line = qMax<qreal>(1.0, qRound(s / 64.0));
    const QRectF tile = QRectF(m, m, s - 2 * m, s - 2 * m).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const qreal radius = s * 0.2;

    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, radius, radius);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0.0, QColor(104, 158, 226));
    fill.setColorAt(1.0, kCaptionBlue);
    shapes.append({tilePath, fill, QPen(QColor(12, 40, 92), line), {}});

    QLinearGradient gloss(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 10));
    QPainterPath glossPath;
    // The ellipse is wider than the tile and starts above it, so only its lower curve shows, 0.43
    // of the size below the tile's top. The clip to the tile cuts off the rest.
    glossPath.addEllipse(QRectF(tile.left() - s * 0.3, tile.top() - s * 0.62, tile.width() + s * 0.6, s * 1.05));
    shapes.append({glossPath, gloss, QPen(Qt::NoPen), tilePath});

    const QPointF c = tile.center();
    const qreal u = tile.width();
    if (size >= 32) {
        // Two green arrows turning round the picture: the conversion.
        const QColor green(142, 232, 110);
        const qreal r = u * 0.33;
        const qreal w = qMax<qreal>(2.0, u * 0.075);
        for (int half = 0; half < 2; ++half) {
            // Angles run counter-clockwise from three o'clock. The arcs cover 20 to 145 and 200 to
            // 325 degrees, which leaves gaps of 55 degrees for the heads.
            const qreal start = half * 180.0 + 20.0;
            const qreal sweep = 125.0;
            QPainterPath arc;
            // Starts the subpath on the arc itself; without this move arcTo would first draw a
            // line from the origin.
            arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start);
            arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, sweep);
            shapes.append({arc, Qt::NoBrush, QPen(green, w, Qt::SolidLine, Qt::FlatCap), {}});
            // The head at the end of the arc, pointing along it (counter-clockwise).
            const qreal end = qDegreesToRadians(start + sweep);
            // Screen y grows downwards, so the sine is negated. The vector along is the tangent in
            // the direction of the sweep, and across points out from the centre.
            const QPointF tip = c + QPointF(qCos(end), -qSin(end)) * r;
            const QPointF along(-qSin(end), -qCos(end));
            const QPointF across(qCos(end), -qSin(end));
            const qreal hl = w * 1.6, hw = w * 1.5;
            QPainterPath head;
            head.addPolygon(QPolygonF{tip + along * hl, tip + across * hw, tip - across * hw});
            head.closeSubpath();
            shapes.append({head, green, QPen(Qt::NoPen), {}});
        }
    }
    // The white play sign in the middle, over its shadow.
    const qreal t = size >= 32 ? u * 0.36 : u * 0.56;
    // Without arrows the sign has more room: at size 16 the tile is 15 wide and the sign 8.4 high.
    QPainterPath play;
    play.addPolygon(QPolygonF{
        QPointF(c.x() - t * 0.38, c.y() - t * 0.5), QPointF(c.x() + t * 0.52, c.y()), QPointF(c.x() - t * 0.38, c.y() + t * 0.5)});
    play.closeSubpath();
    // The shadow goes in before the sign so that the sign covers it. Its drop is at least one
    // logical pixel: 1 at size 16, 4 at size 256.
    shapes.append({play.translated(0, qMax<qreal>(1.0, s / 64.0)), QColor(10, 36, 84, 90), QPen(Qt::NoPen), {}});
    shapes.append({play, Qt::white, QPen(Qt::NoPen), {}});
    return shapes;
}

QImage ProgramIcon(int size)
{
    QImage img = NewCanvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (const IconShape& shape : ProgramIconShapes(size)) {
        // Saving and restoring confines a clip to its own shape; otherwise the gloss's clip would
        // still apply to the shapes after it.
        p.save();
        if (!shape.clip.isEmpty())
            p.setClipPath(shape.clip);
        p.setPen(shape.outline);
        p.setBrush(shape.fill);
        p.drawPath(shape.path);
        p.restore();
    }
    return img;
}

namespace {

// A coordinate or a length as SVG takes it: at most three decimals, no
// trailing zeros.
QString Number(qreal value)
{
    // The fixed format always writes a decimal point, so stripping zeros stops there: 256 becomes
    // 256.000 and then 256, not 2560 cut short. A tiny negative such as -0.0001 ends as -0 and is
    // turned into 0.
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString Colour(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

// The colour's opacity as an attribute, or nothing when it is opaque.
QString Opacity(const char* attribute, const QColor& colour)
{
    if (colour.alpha() == 255)
        return QString();
    // The leading space lets the result be appended straight after another attribute. An alpha of
    // 110 is written as 0.431.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), Number(colour.alphaF()));
}

// A path's outline as SVG path data; a subpath that ends where it began is
// closed, as the painter joins it.
QString PathData(const QPainterPath& path)
{
    // Qt stores a curve as one CurveTo element, the first control point, and two data elements,
    // the second control point and the end. Only the first gets the letter C; the others follow as
    // bare points. Quadratic curves are stored as cubic ones, so no other letter is needed.
    QStringList words;
    QPointF first;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = Number(e.x) + QLatin1Char(' ') + Number(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            words << QStringLiteral("M") + point;
            first = e;
            break;
        case QPainterPath::LineToElement: words << QStringLiteral("L") + point; break;
        case QPainterPath::CurveToElement: words << QStringLiteral("C") + point; break;
        case QPainterPath::CurveToDataElement: words << point; break;
        }
        // A subpath ends at the end of the path or before the next move. The play triangle comes
        // out as M, three L and Z, while the open arcs get no Z and keep their two caps.
        const bool last = i + 1 == path.elementCount() || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
        if (last && e.type != QPainterPath::MoveToElement && QPointF(e) == first)
            words << QStringLiteral("Z");
    }
    return words.join(QLatin1Char(' '));
}

QString CapName(Qt::PenCapStyle cap)
{
    // SVG defaults to butt caps and miter joins, unlike a QPen, which defaults to square and
    // bevel, so both are always written out with a stroke.
    switch (cap) {
    case Qt::FlatCap: return QStringLiteral("butt");
    case Qt::RoundCap: return QStringLiteral("round");
    default: return QStringLiteral("square");
    }
}

QString JoinName(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::RoundJoin: return QStringLiteral("round");
    case Qt::MiterJoin:
    case Qt::SvgMiterJoin: return QStringLiteral("miter");
    default: return QStringLiteral("bevel");
    }
}

} // namespace

QByteArray ProgramIconSvg(int size)
{
    // One pass fills both strings: definitions go to defs under numbered ids, and the paths in
    // body refer to those ids.
    QString defs, body;
    int gradients = 0, clips = 0;
    for (const IconShape& shape : ProgramIconShapes(size)) {
        QString attributes;
        if (shape.fill.style() == Qt::LinearGradientPattern) {
            const auto* gradient = static_cast<const QLinearGradient*>(shape.fill.gradient());
            const QString id = QStringLiteral("fill%1").arg(++gradients);
            defs += QStringLiteral(
                "    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n")
                        .arg(id, Number(gradient->start().x()), Number(gradient->start().y()), Number(gradient->finalStop().x()),
                            Number(gradient->finalStop().y()));
            for (const QGradientStop& stop : gradient->stops())
                defs += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"%3/>\n")
                            .arg(Number(stop.first), Colour(stop.second), Opacity("stop-opacity", stop.second));
            defs += QStringLiteral("    </linearGradient>\n");
            attributes += QStringLiteral(" fill=\"url(#%1)\"").arg(id);
        } else if (shape.fill.style() == Qt::SolidPattern) {
            attributes += QStringLiteral(" fill=\"%1\"%2").arg(Colour(shape.fill.color()), Opacity("fill-opacity", shape.fill.color()));
        } else {
            // Must be explicit, because SVG fills a path with black by default, which would fill
            // in the arcs.
            attributes += QStringLiteral(" fill=\"none\"");
        }
        // SVG defaults to the nonzero rule, QPainterPath to odd-even.
        if (shape.fill.style() != Qt::NoBrush && shape.path.fillRule() == Qt::OddEvenFill)
            attributes += QStringLiteral(" fill-rule=\"evenodd\"");
        if (shape.outline.style() != Qt::NoPen) {
            const QColor colour = shape.outline.color();
            attributes += QStringLiteral(" stroke=\"%1\"%2 stroke-width=\"%3\" stroke-linecap=\"%4\" stroke-linejoin=\"%5\"")
                              .arg(Colour(colour), Opacity("stroke-opacity", colour), Number(shape.outline.widthF()),
                                  CapName(shape.outline.capStyle()), JoinName(shape.outline.joinStyle()));
        }
        if (!shape.clip.isEmpty()) {
            const QString id = QStringLiteral("clip%1").arg(++clips);
            defs += QStringLiteral("    <clipPath id=\"%1\">\n      <path d=\"%2\"/>\n    </clipPath>\n").arg(id, PathData(shape.clip));
            attributes += QStringLiteral(" clip-path=\"url(#%1)\"").arg(id);
        }
        body += QStringLiteral("  <path d=\"%1\"%2/>\n").arg(PathData(shape.path), attributes);
    }
    const QString side = QString::number(size);
    // The view box equals the size, so shape coordinates are used unchanged. A single arg call
    // replaces all markers in one pass, so inserted text is not searched for markers again.
    const QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                                       "  <title>Zavo Clipmill</title>\n"
                                       "  <defs>\n%2  </defs>\n%3</svg>\n")
                            .arg(side, defs, body);
    return svg.toUtf8();
}

} // namespace artgen
