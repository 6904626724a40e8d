#pragma once

// A panel with a caption and lines on chosen sides (TLinePanel).

#include "core/tobject.h"
#include "platform/canvas.h"
#include "platform/label.h"

#include <QWidget>

#include <initializer_list>

enum TLineBorder { lbTop = 0, lbLeft = 1, lbRight = 2, lbBottom = 3 };

// A set of sides; bit i stands for the side with ordinal i.
struct TLineBorders
{
    unsigned Bits = 0;

    constexpr TLineBorders() = default;
    constexpr TLineBorders(std::initializer_list<TLineBorder> sides)
    {
        for (TLineBorder side : sides)
            Bits |= 1u << side;
    }
    constexpr bool Contains(TLineBorder side) const { return (Bits & (1u << side)) != 0; }
    friend constexpr bool operator==(const TLineBorders&, const TLineBorders&) = default;
};

// A flicker-free panel: fills itself with its colour, draws a one-pixel line
// along each side in LineBorders and draws its caption, engraved when the
// panel is disabled. Children are placed on it as on any widget; BorderWidth
// is the margin its contents rectangle keeps.
class TLinePanel : public QWidget, public TObject
{
    Q_OBJECT

public:
    explicit TLinePanel(QWidget* parent = nullptr);

    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor value);
    TLineBorders LineBorders() const { return FLineBorders; }
    void SetLineBorders(TLineBorders value);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);

    TFont Font() const;
    void SetFont(const TFont& value);

    // With ParentColor the panel shows its parent's colour; writing Color
    // clears ParentColor.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value) { setEnabled(value); }

    // Draws the panel, width() x height(), on `canvas` at (0, 0).
    void Paint(TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TColor FLineColor = 0xB99D7F;
    TLineBorders FLineBorders;
    QString FCaption;
    TColor FFontColor = clWindowText;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TAlignment FAlignment = taCenter;
    int FBorderWidth = 0;
};
