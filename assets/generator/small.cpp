// The small pictures: the list's status buttons, the dialogs' folders and the
// program icon's sizes (drawn in icon.cpp).
#include <QPainter>
#include <QtMath>

#include "artgen.h"

namespace artgen {

namespace {

enum class Sign { Down, Right, Up, Minus };

// A round glossy green button, 16 x 16, with a white sign.
QImage StatusPicture(Sign sign)
{
    QImage img = NewCanvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0.5, 0.5, 15, 15);
    QRadialGradient fill(QPointF(8, 11), 9, QPointF(8, 13));
    fill.setColorAt(0.0, QColor(132, 226, 104));
    fill.setColorAt(1.0, QColor(36, 148, 48));
    p.setPen(QPen(kGreenEdge, 1.0));
    p.setBrush(fill);
    p.drawEllipse(disc);
    QLinearGradient gloss(QPointF(0, 1.5), QPointF(0, 8));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 200));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(3, 1.5, 10, 6.5));

    // The sign, drawn pointing down and turned; a faint shade under it keeps
    // it legible on the lighter top of the button.
    QPainterPath shape;
    if (sign == Sign::Minus) {
        shape.addRect(QRectF(4, 7, 8, 2));
    } else {
        shape.moveTo(7, 3.5);
        shape.lineTo(9, 3.5);
        shape.lineTo(9, 8);
        shape.lineTo(12, 8);
        shape.lineTo(8, 12.5);
        shape.lineTo(4, 8);
        shape.lineTo(7, 8);
        shape.closeSubpath();
        QTransform turn;
        turn.translate(8, 8);
        turn.rotate(sign == Sign::Right ? -90 : sign == Sign::Up ? 180 : 0);
        turn.translate(-8, -8);
        shape = turn.map(shape);
    }
    p.setBrush(QColor(16, 90, 24, 110));
    p.drawPath(shape.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawPath(shape);
    return img;
}

const FolderColours kBlueFolder{
    QColor(74, 120, 196), QColor(154, 202, 250), QColor(72, 134, 214), QColor(34, 78, 150), QColor(214, 236, 255)};
const FolderColours kGreenFolder{
    QColor(70, 150, 62), QColor(168, 230, 128), QColor(70, 170, 64), QColor(28, 100, 34), QColor(226, 250, 206)};

QImage BlueFolder16()
{
    QImage img = NewCanvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // At twice the density the outline is one device pixel, as a 16-pixel
    // picture on such a screen is drawn, and the sheet shows its edge.
    const qreal line = 1.0 / Scale();
    PaintFolderBack(p, QRectF(1, 2, 14, 12), kBlueFolder, 6, 2, 1, line);
    p.fillRect(QRectF(3, 5, 10, 2), QColor(240, 245, 252));
    if (Scale() > 1) {
        p.setPen(QPen(QColor(132, 145, 168), line));
        p.drawLine(QPointF(3, 5 + line / 2), QPointF(13, 5 + line / 2));
    }
    PaintFolderFront(p, QRectF(1, 6, 14, 8), kBlueFolder, 1, line);
    return img;
}

QImage FolderPlus32()
{
    QImage img = NewCanvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintFolderBack(p, QRectF(1, 4, 27, 22), kGreenFolder, 11, 3, 2);
    PaintPaper(p, QRectF(4, 8, 21, 9));
    PaintFolderFront(p, QRectF(1, 11, 27, 15), kGreenFolder, 2);

    // A blue plus with a white rim, over the folder's lower right corner.
    QPainterPath upright, across;
    upright.addRect(QRectF(22, 16, 4, 14));
    across.addRect(QRectF(17, 21, 14, 4));
    const QPainterPath plus = upright.united(across);
    QPainterPathStroker rim;
    rim.setWidth(3);
    rim.setJoinStyle(Qt::MiterJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(rim.createStroke(plus).united(plus));
    QLinearGradient blue(QPointF(0, 16), QPointF(0, 30));
    blue.setColorAt(0.0, QColor(84, 150, 240));
    blue.setColorAt(1.0, QColor(24, 84, 190));
    p.setBrush(blue);
    p.drawPath(plus);
    return img;
}

} // namespace

QList<Picture> SmallPictures()
{
    QList<Picture> out{
        {QStringLiteral("status_0.png"), StatusPicture(Sign::Down)},
        {QStringLiteral("status_1.png"), StatusPicture(Sign::Right)},
        {QStringLiteral("status_2.png"), StatusPicture(Sign::Up)},
        {QStringLiteral("status_3.png"), StatusPicture(Sign::Minus)},
        {QStringLiteral("folder_plus_32.png"), FolderPlus32()},
        {QStringLiteral("folder_16.png"), BlueFolder16()},
    };
    for (int size : {16, 24, 32, 48, 64, 72, 96, 128, 256})
        out.append({QStringLiteral("icon_%1.png").arg(size), ProgramIcon(size)});
    return out;
}

} // namespace artgen
