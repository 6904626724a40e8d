#pragma once

// The gradient progress bar of the main window (TFSProgressBar).

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QWidget>

enum TColorScheme {
    csCustom,
    csDesert,
    csGrass,
    csSilver,
    csSky,
    csRose,
    csSun,
    csHackers,
    csNight,
    csVelvet,
    csMetal,
    csViolet,
    csToxic,
};

enum TProgressBarOrientation { pbHorizontal, pbVertical };

// The five colours of a bar, in the order the colour properties are listed.
struct TProgressBarColors
{
    TColor ColorBorder;
    TColor BackColorFace;
    TColor BackColorGrad;
    TColor ForeColorFace;
    TColor ForeColorGrad;
    friend bool operator==(const TProgressBarColors&, const TProgressBarColors&) = default;
};

// A progress bar with a gradient band, a gradient fill and a border, drawn
// off-screen and copied in one step. Position, Min, Max and Step repaint at
// once so the bar moves even while the window is busy.
class TFSProgressBar : public QWidget, public TObject
{
    Q_OBJECT

public:
    // Index codes of the shared colour setter.
    enum ColorIndex { ciBorder = 0, ciBackFace = 10, ciBackGrad = 11, ciForeFace = 20, ciForeGrad = 21 };

    explicit TFSProgressBar(QWidget* parent = nullptr);

    // The colours a named scheme writes; csCustom has none and yields the
    // bar's current colours unchanged.
    static TProgressBarColors SchemeColors(TColorScheme scheme);

    TColor ColorBorder() const { return FColors.ColorBorder; }
    TColor BackColorFace() const { return FColors.BackColorFace; }
    TColor BackColorGrad() const { return FColors.BackColorGrad; }
    TColor ForeColorFace() const { return FColors.ForeColorFace; }
    TColor ForeColorGrad() const { return FColors.ForeColorGrad; }
    TProgressBarColors Colors() const { return FColors; }
    void SetColorBorder(TColor value) { SetColor(ciBorder, value); }
    void SetBackColorFace(TColor value) { SetColor(ciBackFace, value); }
    void SetBackColorGrad(TColor value) { SetColor(ciBackGrad, value); }
    void SetForeColorFace(TColor value) { SetColor(ciForeFace, value); }
    void SetForeColorGrad(TColor value) { SetColor(ciForeGrad, value); }
    // Any colour written by hand turns the scheme into csCustom.
    void SetColor(int index, TColor value);

    TColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TColorScheme value);

    int Max() const { return FMax; }
    int Min() const { return FMin; }
    int Position() const { return FPosition; }
    int Step() const { return FStep; }
    TProgressBarOrientation Orientation() const { return FOrientation; }
    // Values that would put Min above Max, or Position below Min, are ignored.
    void SetMax(int value);
    void SetMin(int value);
    void SetPosition(int value);
    void SetStep(int value);
    void SetOrientation(TProgressBarOrientation value);

    // The fill's end column of a horizontal bar, or its top row of a vertical
    // one, for the bar's current size and values.
    int FillEnd() const;

    // Draws the whole bar, width() x height(), on `canvas` at (0, 0).
    void Paint(TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TProgressBarColors FColors{};
    TColorScheme FColorScheme = csCustom;
    int FMax = 100;
    int FMin = 0;
    int FPosition = 0;
    int FStep = 10;
    TProgressBarOrientation FOrientation = pbHorizontal;
};
