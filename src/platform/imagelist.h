#pragma once

// Picture lists drawn by index (TImageList).

#include "core/tobject.h"

#include <QImage>
#include <QVector>

class TCanvas;

// A list of pictures of one size, drawn by index (a menu's or a list's images).
class TImageList : public TObject
{
public:
    TImageList(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds a picture, scaled to the list's size (in logical pixels) when it
    // differs; returns its index.
    int Add(const QImage& picture);
    void Clear() { FImages.clear(); }
    // The picture at index; a null image for an index outside the list.
    QImage Image(int index) const;

    // Draws picture index with its top-left corner at (x, y); the disabled
    // look is a pale grey copy. An index outside the list draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

private:
    int FWidth;
    int FHeight;
    QVector<QImage> FImages;
};
