#pragma once

// Pictures and shapes (TImage, TShape), and painting through an off-screen picture.

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string_view>

// Paints a control in one step: `paint` draws on a canvas over an off-screen
// picture of the widget's size, cleared to `background`, which then goes onto
// the widget. Only `dirty` is cleared, drawn (the canvas is clipped to it) and
// copied, so a small change to a large control costs in proportion to the
// change; pixels outside it are undefined and must not be read back.
void PaintOffscreen(
    QWidget* widget, const QRect& dirty, QImage::Format format, const QColor& background, const std::function<void(TCanvas&)>& paint);

// PaintOffscreen over a transparent picture, so what lies beneath shows where
// nothing was drawn.
void PaintTransparent(QWidget* widget, const QRect& dirty, const std::function<void(TCanvas&)>& paint);

// Reads one of the program's own pictures in the format named. The reader
// asks no other decoder: a guessing reader loads every image plugin on the
// system to ask each, and they stay in memory for the life of the program.
QImage ReadPicture(const QString& path, const char* format);

// The picture for a screen of `ratio` device pixels to the logical one: above
// 1 the twice-as-fine drawing beside it (name@2x.png for name.png) where there
// is one, marked with its ratio so that it paints at the same logical size.
QImage ReadPictureFor(const QString& path, const char* format, qreal ratio);

// The pictures compiled into the program (the resources below folder) are
// read once, at start; their pages then only weigh on the memory the
// program holds. Gives them back: a picture read again later comes back
// from the system's file cache.
void ReleaseCompiledPictures(const QString& folder);

// The same for the code of libraries that served start-up only (the JPEG
// decoder of the splash): the read-only pages of every loaded library whose
// file name contains one of names. Called again, it comes back from the
// file cache.
void ReleaseLibraryCode(std::initializer_list<std::string_view> names);

// A picture painted over its parent, blended by its own transparency: at its
// natural size from the top-left (AutoSize sizes the control to it), or
// stretched over the whole control.
class TImage : public QWidget, public TObject
{
public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return FPicture; }
    // A missing picture (a null image) paints nothing.
    void SetPicture(const QImage& picture);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AdjustSize();

    QImage FPicture;
    bool FAutoSize = false;
    bool FStretch = false;
};

enum TShapeType { stRectangle };

// A rectangle outlined with Pen and filled with Brush, by the canvas's rules.
class TShape : public QWidget, public TObject
{
public:
    explicit TShape(QWidget* parent = nullptr);

    TPen Pen;
    TBrush Brush;
    TShapeType Shape = stRectangle;

    void PaintTo(TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
