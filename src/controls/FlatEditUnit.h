#pragma once

// The flat edit and combo box controls of the dialogs.

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QComboBox>
#include <QLineEdit>

enum TEditValueType { evDefault, evtInteger, evtFloat };

// A single-line edit with a flat frame in place of the sunken edges: an outer
// one-pixel ring in ColorBorder and two rings in the face colour, which is
// ColorFlat, or ColorFocused while the edit has the focus or the mouse is
// over it (unless another flat edit has the focus). Its height follows its
// font. In the integer mode only digits are typed, Up/Down and the wheel step
// the value.
class TMyCustomFlatEdit : public QLineEdit, public TObject
{
    Q_OBJECT

public:
    explicit TMyCustomFlatEdit(QWidget* parent = nullptr);

    TEditValueType ValueType() const { return FValueType; }
    void SetValueType(TEditValueType value) { FValueType = value; }
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    // 0 means no upper limit.
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }

    // 0 in the plain mode and for an empty text; raises EConvertError for a
    // text that is no integer.
    int asInteger() const;

    TColor ColorFocused() const { return FColorFocused; }
    TColor ColorBorder() const { return FColorBorder; }
    TColor ColorFlat() const { return FColorFlat; }
    void SetColorFocused(TColor value);
    void SetColorBorder(TColor value);
    // Also stops the face following the parent's colour.
    void SetColorFlat(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    TFont Font() const;
    void SetFont(const TFont& value);

    // The face colour of the current look.
    TColor Color() const { return FColor; }
    bool Highlighted() const { return FHighlighted; }
    bool Hover() const { return FHover; }

    void Increment();
    void Decrement();
    virtual bool AcceptsChar(QChar key) const;

    // Raised for every character that reaches the text (Key may be changed).
    TEvent<QChar&> OnKeyPress;

    // The mouse entering and leaving, as the real events deliver them.
    void MouseEnter();
    void MouseLeave();

    // Draws the three frame rings of the current look over the whole
    // control, width() x height(), leaving the inside untouched.
    void PaintFrame(TCanvas& canvas) const;

    // Sets the height to the font's text height plus the frame; done after
    // every font change.
    void AdjustHeight();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Chooses the look and redraws the frame.
    void RedrawFrame();
    void TakeParentColor();
    // Applies the integer mode to a typed character; false discards it.
    bool FilterChar(QChar key);
    int ValueForStep() const;

    TEditValueType FValueType = evDefault;
    int FMinValue = 0;
    int FMaxValue = 0;
    TColor FColorFocused = 0xFFFFFF;
    TColor FColorBorder = 0x8396A0;
    TColor FColorFlat = 0xE1EAEB;
    bool FParentColor = true;
    TColor FFontColor = clWindowText;
    TColor FColor = 0xE1EAEB;
    bool FHighlighted = false;
    bool FHover = false;
};

class TMyFlatEdit : public TMyCustomFlatEdit
{
    Q_OBJECT

public:
    using TMyCustomFlatEdit::TMyCustomFlatEdit;
};

// Where a drop-down list of `list`'s size opens for a control at `control`
// (both in screen coordinates): under the control, above it where the
// screen ends below, and always inside the screen's area.
QPoint DropDownPosition(const QRect& control, const QSize& list, const QRect& screen);

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box with a one-pixel frame, its own small drop-down button with a
// triangle arrow (upward while the list is open, embossed grey when
// disabled) and a highlight strip beside the button while it has the focus.
class TMyFlatComboBox : public QComboBox, public TObject
{
    Q_OBJECT

public:
    static constexpr int ButtonWidth = 11;

    explicit TMyFlatComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor ColorArrow() const { return FColorArrow; }
    void SetColorArrow(TColor value);
    TColor ColorArrowBackground() const { return FColorArrowBackground; }
    void SetColorArrowBackground(TColor value);
    TColor ColorBorder() const { return FColorBorder; }
    void SetColorBorder(TColor value);

    // The most entries the drop-down list shows at once; it scrolls
    // through the others.
    static constexpr int DefaultDropDownCount = 8;
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }

    // Height of the entries of the drop-down list; back to 13 on every font
    // change.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);

    TFont Font() const;
    void SetFont(const TFont& value);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int value) { setCurrentIndex(value); }

    bool DroppedDown() const { return FDroppedDown; }
    // The list is open or the keyboard focus is on the control.
    bool Active() const { return FActive; }

    // The drop-down button, before the 1-pixel widening for its outline.
    TRect ButtonRect() const;

    // Draws the whole control, width() x height(), on `canvas` at (0, 0);
    // the embedded edit of an editable combo box paints its own text.
    void Paint(TCanvas& canvas) const;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void DrawButton(TCanvas& canvas) const;
    void DrawSelectionStrip(TCanvas& canvas) const;
    void DrawFrame(TCanvas& canvas) const;
    void UpdateActive();
    void SetDroppedDown(bool value);
    void PlaceEdit();
    void ApplyColor();

    TComboBoxStyle FStyle = csDropDown;
    TColor FColor = clWindow;
    TColor FColorArrow = 0x000000;
    TColor FColorArrowBackground = 0xC5D6D9;
    TColor FColorBorder = 0x8396A0;
    TColor FFontColor = clWindowText;
    int FItemHeight = 13;
    int FScrollBarWidth = 0;
    bool FDroppedDown = false;
    bool FActive = false;
};
