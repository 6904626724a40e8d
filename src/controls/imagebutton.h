#pragma once

// A push button drawn from pictures (TImageButton).

#include "core/tobject.h"
#include "platform/canvas.h"
#include "platform/mouse.h"

#include <QImage>
#include <QWidget>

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

    const QImage& Image() const { return FImage; }
    const QImage& ImageOver() const { return FImageOver; }
    const QImage& ImageDown() const { return FImageDown; }
    const QImage& ImageDisable() const { return FImageDisable; }
    // A null picture leaves that look empty.
    void SetImage(const QImage& value);
    void SetImageOver(const QImage& value);
    void SetImageDown(const QImage& value);
    void SetImageDisable(const QImage& value);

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
    bool InsidePicture(int x, int y) const;

    QImage FImage;
    QImage FImageOver;
    QImage FImageDown;
    QImage FImageDisable;
    bool FUseDown = true;
    bool FEnabled = true;
    bool FHover = false;
    bool FPressed = false;
    TRect FPictureRect;
};
