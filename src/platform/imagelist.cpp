/*
 * Stores pictures at one logical size and draws them by index, with a greyed copy made at each
 * disabled draw.
 */
#include "platform/imagelist.h"

#include "platform/canvas.h"

TImageList::TImageList(int width, int height)
    : FWidth(width)
    , FHeight(height)
{
}

int TImageList::Add(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A finer picture keeps its ratio: it is scaled to the list's size in
    // logical pixels.
    const qreal ratio = image.devicePixelRatio();
    // A 16 by 16 list stores a picture of ratio 2 as 32 by 32 device pixels.
    const QSize size(qRound(FWidth * ratio), qRound(FHeight * ratio));
    if (!image.isNull() && image.size() != size) {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    // A null picture is stored too, unscaled, and takes up an index; Draw skips it.
    FImages.append(image);
    return Count() - 1;
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return FImages[index];
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const
{
    const QImage picture = Image(index);
    if (picture.isNull())
        return;
    if (enabled) {
        canvas.Draw(x, y, picture);
        return;
    }
    // Premultiplied channels are already darkened by their transparency, so the grey is worked out
    // from plain ARGB. The conversion makes a separate picture, which leaves the stored one in
    // colour.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < grey.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(row));
        for (int col = 0; col < grey.width(); ++col) {
            const int g = qGray(line[col]);
            line[col] = qRgba(g, g, g, qAlpha(line[col]));
        }
    }
    canvas.Draw(x, y, grey, 0.5);
}
