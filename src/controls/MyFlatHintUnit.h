#pragma once

// The flat balloon hint window for the whole application (TMyFlatHint).

#include "core/tobject.h"
#include "platform/canvas.h"
#include "platform/hints.h"

#include <QObject>
#include <QPointer>

// Dropped on a form, makes every hint of the application a flat balloon:
// a text area beside a narrow box whose small arrow points at the cursor.
class TMyFlatHint : public QObject, public TObject
{
public:
    // The owner (usually the form) frees the component with itself.
    explicit TMyFlatHint(QObject* owner);
    ~TMyFlatHint() override;

    enum { ciBackground, ciBorder, ciArrowBackground, ciArrow };
    TColor GetColor(int index) const;
    // Only stores the colour; the next balloon uses it.
    void SetColor(int index, TColor color);

    TColor ColorBackground() const { return GetColor(ciBackground); }
    void SetColorBackground(TColor color) { SetColor(ciBackground, color); }
    TColor ColorBorder() const { return GetColor(ciBorder); }
    void SetColorBorder(TColor color) { SetColor(ciBorder, color); }
    TColor ColorArrowBackground() const { return GetColor(ciArrowBackground); }
    void SetColorArrowBackground(TColor color) { SetColor(ciArrowBackground, color); }
    TColor ColorArrow() const { return GetColor(ciArrow); }
    void SetColorArrow(TColor color) { SetColor(ciArrow, color); }

    int MaxHintWidth() const { return FMaxHintWidth; }
    void SetMaxHintWidth(int width) { FMaxHintWidth = width; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font) { FFont = font; }
    TBiDiMode BidiMode() const { return FBidiMode; }
    void SetBidiMode(TBiDiMode mode) { FBidiMode = mode; }

    // Passed on from the application's show-hint event.
    TShowHintEvent OnShowHint;

    // The component the next balloon takes its look from, or null: the first
    // one made on the active window, else the first one made.
    static TMyFlatHint* Find();

private:
    TColor FColors[4] = {0xFFFFFF, 0x000000, 0x53D2FF, 0x000000};
    int FMaxHintWidth = 200;
    TFont FFont;
    TBiDiMode FBidiMode = bdLeftToRight;
};

// The application's hint window while a TMyFlatHint exists: placed on the
// side of the cursor that faces the middle of the screen.
class TMyFlatHintWindow : public THintWindow
{
public:
    TMyFlatHintWindow();

    // Direction: 0 = cursor in the top-right quarter of the screen,
    // 1 = top-left, 2 = bottom-right, 3 = bottom-left.
    static int DirectionFor(const QPoint& cursor, const QRect& screen);
    // The balloon of size width x height for the cursor and direction.
    static TRect BalloonRect(int width, int height, const QPoint& cursor, int direction);
    // The 18 points of the arrow drawn from its tip.
    static QVector<QPoint> ArrowPoints(const QPoint& tip, int direction);

    void ActivateHint(const TRect& rect, const QString& hint) override;

    int Direction() const { return FDirection; }
    QPoint ArrowTip() const { return FArrowTip; }
    TMyFlatHint* HintComponent() const { return FHint; }

protected:
    void Paint(TCanvas& canvas) override;

private:
    quint8 FDirection = 0;
    QPoint FArrowTip;
    QPointer<TMyFlatHint> FHint;
};
