#pragma once

// The rounded gradient push button of the dialogs (TMyButtonEx).

#include "core/tobject.h"
#include "platform/canvas.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

// A push button with rounded corners, a vertical two-colour gradient face, an
// optional glyph left of the caption and a pressed look that shifts glyph and
// caption by two pixels. It has its own click slot; Alt plus the underlined
// letter of the caption clicks it, and so do Space and Enter while it has the
// focus. A focus frame shows while the focus came from the keyboard.
class TMyButtonEx : public QWidget, public TObject
{
    Q_OBJECT

public:
    explicit TMyButtonEx(QWidget* parent = nullptr);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);

    // The caption font; its colour is the caption colour of the enabled look.
    TFont Font() const;
    void SetFont(const TFont& value);

    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }

    bool Enabled() const { return isEnabled(); }
    // Also drops the pressed look, and repaints at once.
    void SetEnabled(bool value);

    TColor DefaultColorFrom() const { return FDefaultColorFrom; }
    TColor DefaultColorTo() const { return FDefaultColorTo; }
    TColor ClickColorFrom() const { return FClickColorFrom; }
    TColor ClickColorTo() const { return FClickColorTo; }
    TColor OverColorFrom() const { return FOverColorFrom; }
    TColor OverColorTo() const { return FOverColorTo; }
    TColor BorderColor() const { return FBorderColor; }
    void SetDefaultColorFrom(TColor value) { SetColorField(FDefaultColorFrom, value); }
    void SetDefaultColorTo(TColor value) { SetColorField(FDefaultColorTo, value); }
    void SetClickColorFrom(TColor value) { SetColorField(FClickColorFrom, value); }
    void SetClickColorTo(TColor value) { SetColorField(FClickColorTo, value); }
    // Stored only: no look uses the hover colours.
    void SetOverColorFrom(TColor value) { SetColorField(FOverColorFrom, value); }
    void SetOverColorTo(TColor value) { SetColorField(FOverColorTo, value); }
    void SetBorderColor(TColor value) { SetColorField(FBorderColor, value); }

    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& value);

    bool DrawFocus() const { return FDrawFocus; }
    void SetDrawFocus(bool value);

    TNotifyEvent OnClick;

    bool Pressed() const { return FPressed; }

    // The click operation: leaves the pressed look set and calls OnClick when
    // the button is visible and enabled.
    void Click();

    // An accelerator key as a dialog delivers it; true when it was this
    // button's and the button was clicked. The button takes the focus first.
    bool DialogChar(QChar key);

    // Clicks the button as Space and Enter do: OnClick under the same rule
    // as Click, without leaving the pressed look behind.
    void KeyClick();

    // Whether the button's focus came from the keyboard (Tab, Shift+Tab, its
    // accelerator); only then is the focus frame drawn.
    bool KeyboardFocus() const { return FKeyboardFocus; }

    // Draws the whole button, width() x height(), on `canvas` at (0, 0).
    void Paint(TCanvas& canvas);

    // Fills `bitmap` with a vertical gradient: rows 2 .. H - 1, each W - 2
    // pixels from the left, rounded half to even; the rest keeps what the
    // bitmap held. Equal colours fill the whole bitmap.
    static void GradientFill(QImage& bitmap, TColor top, TColor bottom);

    // A translucent copy of a glyph for the disabled look.
    static QImage FadedGlyph(const QImage& glyph);

    // The window region of a button of the given size: a rounded rectangle
    // (0, 0, width + 1, height + 1) with a 5 x 5 corner ellipse.
    static QRegion ButtonRegion(int width, int height);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetColorField(TColor& field, TColor value);
    bool CanClick() const;

    QString FCaption;
    TColor FFontColor = clWindowText;
    bool FDefault = false;
    TColor FDefaultColorFrom = 0xEEEEEE;
    TColor FDefaultColorTo = 0xE4E4E4;
    TColor FClickColorFrom = 0xE4E4E4;
    TColor FClickColorTo = 0xEEEEEE;
    TColor FOverColorFrom = 0;
    TColor FOverColorTo = 0;
    TColor FBorderColor = 0xC5C5C5;
    QImage FGlyph;
    bool FDrawFocus = false;
    bool FPressed = false;
    bool FKeyboardFocus = false;
    int FShortcutId = 0;
};
