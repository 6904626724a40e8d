#pragma once

// A push button drawn from pictures (TImageButton).

#include "core/tobject.h"
#include "platform/canvas.h"
#include "platform/mouse.h"

#include <QImage>
#include <QWidget>

#include <functional>

// A push button drawn only from pictures: normal, hover, pressed and
// disabled. It has its own Enabled flag and click slot; the widget itself
// stays enabled, so a "disabled" button still tracks the mouse and shows its
// hint. The mouse handlers are public because the main window forwards the
// mouse events of a caption label to them, and they behave exactly as the
// button's own events.
class TImageButton : public QWidget, public TObject
{
    Q_OBJECT

public:
    explicit TImageButton(QWidget* parent = nullptr);

    // A look given by its reader is read when asked for.
    const QImage& Image() const { return Picture(FImage); }
    const QImage& ImageOver() const { return Picture(FImageOver); }
    const QImage& ImageDown() const { return Picture(FImageDown); }
    const QImage& ImageDisable() const { return Picture(FImageDisable); }
    // A null picture leaves that look empty.
    void SetImage(const QImage& value);
    void SetImageOver(const QImage& value);
    void SetImageDown(const QImage& value);
    void SetImageDisable(const QImage& value);
    // A look that shows only now and then (hover, pressed, disabled) can be
    // given by where its picture is read from instead: it is read when the
    // button takes that look and let go when the button leaves it, so that
    // a button at rest holds only the picture it shows.
    using TPictureReader = std::function<QImage()>;
    void SetImageOver(TPictureReader reader);
    void SetImageDown(TPictureReader reader);
    void SetImageDisable(TPictureReader reader);

    bool UseDown() const { return FUseDown; }
    void SetUseDown(bool value) { FUseDown = value; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    TNotifyEvent OnClick;
    // Clicks the button as a release over it does: OnClick only while the
    // button's own Enabled is True. For the keyboard and screen readers.
    void Click();

    bool Hover() const { return FHover; }
    bool Pressed() const { return FPressed; }
    // Bounds of the picture drawn by the latest paint: the hit area.
    TRect PictureRect() const { return FPictureRect; }

    void MouseEnter();
    void MouseLeave();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    // Draws the current look over what the canvas holds, at the picture's
    // natural size, and records where it went.
    void Paint(TCanvas& canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A picture held, or read by Reader when needed and then kept until
    // the button shows another look.
    struct TLook
    {
        mutable QImage Image;
        TPictureReader Reader;
        bool IsSet() const { return Reader || !Image.isNull(); }
    };
    static const QImage& Picture(const TLook& look);
    void SetLook(TLook& look, const QImage& value);
    void SetLook(TLook& look, TPictureReader reader);
    bool InsidePicture(int x, int y) const;

    TLook FImage;
    TLook FImageOver;
    TLook FImageDown;
    TLook FImageDisable;
    bool FUseDown = true;
    bool FEnabled = true;
    bool FHover = false;
    bool FPressed = false;
    TRect FPictureRect;
};
