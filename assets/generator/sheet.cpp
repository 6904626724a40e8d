// The review sheet: every picture at 1x and 4x, on the window blue and on white.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "artgen.h"

namespace artgen {

namespace {

// Arranges the pictures on one large image for judging by eye, below a mock main window composed
// of the same pictures. ContactSheet measures first: it builds a cell with an enlarged copy for
// each picture, flows the cells into rows, and only then knows the sheet's height and can paint.
// Cells and their places are parallel lists matched by index. Sizes are taken from pixel counts,
// which agree with the area drawImage covers only at a device pixel ratio of 1.
constexpr int kPad = 10; // around every tile
constexpr int kGap = 16; // between cells
constexpr int kSheetWidth = 2300;
constexpr int kLabelHeight = 22;
constexpr int kDetail = 128; // larger pictures show a 4x detail of this size

struct Cell
{
    // Points into the caller's list, which must stay alive and unchanged until the sheet is
    // painted.
    const Picture* picture;
    QImage zoomed;
    bool detail;
    QSize size;
};

// Takes a centred part of at most 128 x 96 pixels; a smaller side is kept whole. A 300 x 60
// picture gives 128 x 60 starting at (86, 0).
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

// Returns a reference into the list, or to a shared null image when the name is not found. Drawing
// a null image does nothing, so an absent picture leaves a gap in the preview.
const QImage& Find(const QList<Picture>& pictures, const char* name)
{
    static const QImage none;
    for (const Picture& pic : pictures)
        if (pic.name == QLatin1String(name))
            return pic.image;
    return none;
}

// The pictures where the main window puts them, to judge them together: the
// tool buttons in their four looks, the tabs, a few list rows and the strip.
QImage WindowPreview(const QList<Picture>& pictures)
{
    QImage img(861, 529, QImage::Format_RGB32);
    img.fill(kWindowBlue);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(0, 0, Find(pictures, "image1.png"));
    const struct
    {
        const char* picture;
        int left;
        int labelLeft;
        const char* caption;
    } buttons[] = {
        {"btn_add_normal.png", 16, 60, "Add"},
        {"btn_convert_hover.png", 144, 176, "Convert"},
        {"btn_stop_disabled.png", 272, 315, "Stop"},
        {"btn_support_pressed.png", 400, 432, "Support"},
    };
    QFont caption(QStringLiteral("Lato"));
    caption.setPixelSize(13);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(kCaptionBlue);
    for (const auto& b : buttons) {
        p.drawImage(b.left, 16, Find(pictures, b.picture));
        p.drawText(QRect(b.labelLeft, 96, 60, 18), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(b.caption));
    }

    // The list panel with its tabs, rule and list.
    p.translate(16, 136);
    // From here to resetTransform, coordinates are relative to the panel's corner at (16, 136).
    p.fillRect(QRect(0, 0, 828, 289), kPanelBlue);
    p.drawImage(8, 14, Find(pictures, "tab_normal.png"));
    p.drawImage(73, 14, Find(pictures, "tab_hover.png"));
    p.fillRect(QRect(0, 39, 828, 1), kFrameBlue);
    QFont tab = caption;
    tab.setPixelSize(11);
    p.setFont(tab);
    p.drawText(QRect(32, 21, 40, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("List"));
    p.drawText(QRect(88, 21, 40, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Option"));
    p.fillRect(QRect(0, 40, 828, 249), kListGrey);
    p.setClipRect(QRect(5, 45, 818, 239));
    // Anchored to the list's bottom right corner, taking 256 as the picture's side. Its top lands
    // at 28, so the clip at 45 hides the first 17 rows.
    p.drawImage(5 + 818 - 256, 45 + 239 - 256, Find(pictures, "list_background.bmp"));
    QFont row(QStringLiteral("Lato"));
    row.setPixelSize(16);
    p.setFont(row);
    p.setPen(QColor(147, 121, 121));
    for (int i = 0; i < 4; ++i) {
        const int top = 45 + i * 25;
        // The temporary name lives until the end of this statement, which is enough because Find
        // does not keep the pointer.
        p.drawImage(9, top + 4, Find(pictures, qPrintable(QStringLiteral("status_%1.png").arg(i))));
        p.drawText(
            QRect(32, top, 600, 25), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("/home/user/Videos/holiday-%1.mp4").arg(i + 1));
    }
    // Clip and offset both have to go before the strip, which is placed in window coordinates.
    p.setClipping(false);
    p.resetTransform();
    p.drawImage(QRect(0, 508, 861, 21), Find(pictures, "image2.png"));
    p.drawImage(849, 517, Find(pictures, "image3.png"));
    return img;
}

} // namespace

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
        // Fast scaling repeats pixels without smoothing, so each one shows as a sharp 4 x 4 block.
        c.zoomed = src.scaled(src.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QSize one = pic.image.size() + QSize(2 * kPad, 2 * kPad);
        const QSize four = c.zoomed.size() + QSize(2 * kPad, 2 * kPad);
        // Must match the tile offsets used when painting. A 16 x 16 picture has tiles of 36 and
        // 84, so its cell is 36 + 4 + 168 + 4 = 212 wide and 22 + 84 = 106 high.
        c.size = QSize(one.width() + 4 + 2 * four.width() + 4, kLabelHeight + qMax(2 * one.height() + 4, four.height()));
        cells.append(c);
    }

    // Flow the cells into rows.
    QList<QPoint> places;
    const QImage preview = WindowPreview(pictures);
    const int previewTop = kGap + 40;
    int x = kGap, y = previewTop + preview.height() + kGap, rowHeight = 0;
    for (const Cell& c : cells) {
        // The second condition keeps a cell wider than the sheet at the start of its row instead
        // of leaving an empty row above it.
        if (x + c.size.width() > kSheetWidth - kGap && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.append(QPoint(x, y));
        x += c.size.width() + kGap;
        rowHeight = qMax(rowHeight, c.size.height());
    }

    // The last row was never added to y, so its height is added here.
    QImage sheet(kSheetWidth, y + rowHeight + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(236, 238, 242));
    QPainter p(&sheet);
    QFont title(QStringLiteral("Lato"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kCaptionBlue);
    p.drawText(QPoint(kGap, kGap + 22),
        QStringLiteral("Artwork: %1 pictures, each at 1x and 4x on the window blue and on white").arg(pictures.size()));
    p.drawImage(kGap, previewTop, preview);
    QFont label(QStringLiteral("Lato"));
    label.setPixelSize(13);
    p.setFont(label);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        const QPoint at = places[i];
        const QImage& img = c.picture->image;
        p.setPen(QColor(40, 48, 64));
        p.drawText(at + QPoint(0, 15),
            QStringLiteral("%1   %2 x %3%4")
                .arg(c.picture->name)
                .arg(img.width())
                .arg(img.height())
                .arg(c.detail ? QStringLiteral("   (4x: centre detail)") : QString()));
        const QPoint body = at + QPoint(0, kLabelHeight);
        // The plain picture stands on blue with the white copy below it; the two enlarged tiles
        // stand side by side to the right.
        Tile(p, body, img, kWindowBlue);
        Tile(p, body + QPoint(0, img.height() + 2 * kPad + 4), img, Qt::white);
        const int fourX = img.width() + 2 * kPad + 4;
        Tile(p, body + QPoint(fourX, 0), c.zoomed, kWindowBlue);
        Tile(p, body + QPoint(fourX + c.zoomed.width() + 2 * kPad + 4, 0), c.zoomed, Qt::white);
    }
    return sheet;
}

} // namespace artgen
