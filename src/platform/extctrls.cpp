#include "platform/extctrls.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

QImage ReadPicture(const QString& path, const char* format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void PaintOffscreen(
    QWidget* widget, const QRect& dirty, QImage::Format format, const QColor& background, const std::function<void(TCanvas&)>& paint)
{
    const QRect area = dirty.intersected(widget->rect());
    if (area.isEmpty())
        return;
    // Left uninitialised: a large picture then costs memory only for the rows
    // the dirty area touches.
    QImage image(widget->size(), format);
    if (image.isNull())
        return;
    {
        QPainter clear(&image);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(area, background);
    }
    TCanvas canvas(&image);
    if (area != image.rect())
        canvas.IntersectClipRect(Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    paint(canvas);
    QPainter painter(widget);
    painter.drawImage(area.topLeft(), image, area);
}

void PaintTransparent(QWidget* widget, const QRect& dirty, const std::function<void(TCanvas&)>& paint)
{
    PaintOffscreen(widget, dirty, QImage::Format_ARGB32_Premultiplied, Qt::transparent, paint);
}

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TImage::SetPicture(const QImage& picture)
{
    FPicture = picture;
    AdjustSize();
    update();
}

void TImage::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    AdjustSize();
}

void TImage::SetStretch(bool stretch)
{
    if (stretch == FStretch)
        return;
    FStretch = stretch;
    update();
}

void TImage::AdjustSize()
{
    if (FAutoSize && !FPicture.isNull())
        resize(FPicture.size());
}

void TImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    if (FStretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), FPicture);
    } else {
        painter.drawImage(0, 0, FPicture);
    }
}

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TShape::PaintTo(TCanvas& canvas) const
{
    canvas.Pen = Pen;
    canvas.Brush = Brush;
    canvas.Rectangle(0, 0, width(), height());
}

void TShape::paintEvent(QPaintEvent* event)
{
    PaintTransparent(this, event->rect(), [this](TCanvas& canvas) { PaintTo(canvas); });
}
