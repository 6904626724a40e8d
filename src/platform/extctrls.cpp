#include "platform/extctrls.h"

#include "core/paths.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {
void DropPages(std::uintptr_t first, std::uintptr_t end)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    first = (first + page - 1) & ~(page - 1);
    end &= ~(page - 1);
    if (first < end)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}
} // namespace

void ReleaseCompiledPictures(const QString& folder)
{
    std::uintptr_t first = UINTPTR_MAX;
    std::uintptr_t end = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QResource file(files.next());
        if (!file.isValid() || !file.data())
            continue;
        const auto at = reinterpret_cast<std::uintptr_t>(file.data());
        first = std::min(first, at);
        end = std::max(end, at + static_cast<std::uintptr_t>(file.size()));
    }
    // Only whole pages inside the pictures' bytes: they are read-only bytes
    // of the program file, so dropping them loses nothing.
    DropPages(first, end);
}

void ReleaseLibraryCode(std::initializer_list<std::string_view> names)
{
    const auto visit = [](dl_phdr_info* info, size_t, void* data) {
        const auto& wanted = *static_cast<const std::initializer_list<std::string_view>*>(data);
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (std::none_of(wanted.begin(), wanted.end(), [&](std::string_view part) { return name.find(part) != std::string_view::npos; }))
            return 0;
        // A library whose code was patched when it was loaded holds private
        // pages that the file does not have: it is left as it is.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& segment = info->dlpi_phdr[i];
            if (segment.p_type != PT_DYNAMIC)
                continue;
            for (const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + segment.p_vaddr); entry->d_tag != DT_NULL;
                 ++entry) {
                if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                    return 0;
            }
        }
        // Never a writable segment: its pages hold the library's state.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& segment = info->dlpi_phdr[i];
            if (segment.p_type == PT_LOAD && !(segment.p_flags & PF_W)) {
                const std::uintptr_t first = info->dlpi_addr + segment.p_vaddr;
                DropPages(first, first + segment.p_memsz);
            }
        }
        return 0;
    };
    dl_iterate_phdr(visit, &names);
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
    FillPictureArea(image, drawn, background);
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
