#include "platform/extctrls.h"

#include "core/paths.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

QImage ReadPicture(const QString& path, const char* format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage ReadPictureFor(const QString& path, const char* format, qreal ratio)
{
    if (ratio > 1.0) {
        const qsizetype dot = ExtensionStart(path);
        QString twice = path;
        twice.insert(dot < 0 ? path.size() : dot, QLatin1String("@2x"));
        QImage picture = ReadPicture(twice, format);
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(2.0);
            return picture;
        }
    }
    return ReadPicture(path, format);
}

void PaintOffscreen(
    QWidget* widget, const QRect& dirty, QImage::Format format, const QColor& background, const std::function<void(TCanvas&)>& paint)
{
    const QRect area = dirty.intersected(widget->rect());
    if (area.isEmpty())
        return;
    const qreal ratio = widget->devicePixelRatioF();
    // Left uninitialised: a large picture then costs memory only for the rows
    // the dirty area touches.
    QImage image = NewPicture(widget->size(), ratio, format);
    if (image.isNull())
        return;
    // Where a logical pixel is a fraction of the device's, the edge of the
    // area may round onto a device pixel half outside it: the picture is made
    // one logical pixel wider all round than what reaches the widget.
    const QRect drawn = ratio == std::floor(ratio) ? area : area.adjusted(-1, -1, 1, 1).intersected(widget->rect());
    {
        QPainter clear(&image);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(drawn, background);
    }
    TCanvas canvas(&image);
    if (drawn != widget->rect())
        canvas.IntersectClipRect(Rect(drawn.left(), drawn.top(), drawn.right() + 1, drawn.bottom() + 1));
    paint(canvas);
    QPainter painter(widget);
    DrawPictureArea(painter, area, image);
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
        resize(FPicture.deviceIndependentSize().toSize());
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
