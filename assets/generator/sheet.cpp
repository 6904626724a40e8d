// The review sheet: every picture at 1x and 4x, on the window blue and on white.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "artgen.h"

namespace artgen {

namespace {

constexpr int kPad = 10;        // around every tile
constexpr int kGap = 16;        // between cells
constexpr int kSheetWidth = 2300;
constexpr int kLabelHeight = 22;
constexpr int kDetail = 128;    // larger pictures show a 4x detail of this size

struct Cell {
    const Picture* picture;
    QImage zoomed;
    bool detail;
    QSize size;
};

QRect CropForDetail(const QImage& img)
{
    const int w = qMin(img.width(), kDetail), h = qMin(img.height(), kDetail * 3 / 4);
    return QRect((img.width() - w) / 2, (img.height() - h) / 2, w, h);
}

void Tile(QPainter& p, const QPoint& at, const QImage& img, const QColor& back)
{
    p.fillRect(QRect(at, img.size() + QSize(2 * kPad, 2 * kPad)), back);
    p.drawImage(at + QPoint(kPad, kPad), img);
}

}  // namespace

QImage ContactSheet(const QList<Picture>& pictures)
{
    QList<Cell> cells;
    for (const Picture& pic : pictures) {
        Cell c{&pic, {}, false, {}};
        QImage src = pic.image;
        if (src.width() > kDetail || src.height() > kDetail) {
            src = src.copy(CropForDetail(src));
            c.detail = true;
        }
        c.zoomed = src.scaled(src.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QSize one = pic.image.size() + QSize(2 * kPad, 2 * kPad);
        const QSize four = c.zoomed.size() + QSize(2 * kPad, 2 * kPad);
        c.size = QSize(one.width() + 4 + 2 * four.width() + 4,
                       kLabelHeight + qMax(2 * one.height() + 4, four.height()));
        cells.append(c);
    }

    // Flow the cells into rows.
    QList<QPoint> places;
    int x = kGap, y = kGap + 40, rowHeight = 0;
    for (const Cell& c : cells) {
        if (x + c.size.width() > kSheetWidth - kGap && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.append(QPoint(x, y));
        x += c.size.width() + kGap;
        rowHeight = qMax(rowHeight, c.size.height());
    }

    QImage sheet(kSheetWidth, y + rowHeight + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(236, 238, 242));
    QPainter p(&sheet);
    QFont title(QStringLiteral("Lato"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kCaptionBlue);
    p.drawText(QPoint(kGap, kGap + 22),
               QStringLiteral("Artwork: %1 pictures, each at 1x and 4x on the window blue and on white")
                   .arg(pictures.size()));
    QFont label(QStringLiteral("Lato"));
    label.setPixelSize(13);
    p.setFont(label);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        const QPoint at = places[i];
        const QImage& img = c.picture->image;
        p.setPen(QColor(40, 48, 64));
        p.drawText(at + QPoint(0, 15),
                   QStringLiteral("%1   %2 x %3%4").arg(c.picture->name).arg(img.width()).arg(img.height())
                       .arg(c.detail ? QStringLiteral("   (4x: centre detail)") : QString()));
        const QPoint body = at + QPoint(0, kLabelHeight);
        Tile(p, body, img, kWindowBlue);
        Tile(p, body + QPoint(0, img.height() + 2 * kPad + 4), img, Qt::white);
        const int fourX = img.width() + 2 * kPad + 4;
        Tile(p, body + QPoint(fourX, 0), c.zoomed, kWindowBlue);
        Tile(p, body + QPoint(fourX + c.zoomed.width() + 2 * kPad + 4, 0), c.zoomed, Qt::white);
    }
    return sheet;
}

}  // namespace artgen
