#pragma once

// The text label that paints over its parent (TLabel).

#include "core/tobject.h"
#include "platform/canvas.h"
#include "platform/mouse.h"

#include <QString>
#include <QWidget>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A text label without a window of its own in the system's sense: it paints
// its caption over whatever its parent and the siblings beneath it painted
// (Transparent), or over its own Color. "&x" underlines x; the labels of the
// windows name no control to focus, so the underline has no keyboard effect.
class TLabel : public QWidget, public TObject
{
public:
    explicit TLabel(QWidget* parent = nullptr);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    // Only the font colour; the caption, size and position stay.
    void SetFontColor(TColor color);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);

    // Sized to the caption; a right-justified label keeps its right edge.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);

    bool ShowAccelChar() const { return FShowAccelChar; }

    // A label that acts as a link: Tab reaches it, a dotted frame shows the
    // focus, and Space or Enter clicks it as the mouse does (OnClick).
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool tabStop);

    // Places the label as the window description gives it; an auto-sized
    // label then fits itself to its caption.
    void SetBounds(int left, int top, int width, int height);

    // Draws the label onto a canvas whose origin is the label's top-left.
    void PaintTo(TCanvas& canvas) const;

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    unsigned TextFlags() const;
    void AdjustBounds();

    QString FCaption;
    TFont FFont;
    TColor FColor = clBtnFace;
    bool FTransparent = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    bool FShowAccelChar = true;
    bool FPressed = false;
};
