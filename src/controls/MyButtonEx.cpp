/*
 * Paints a rounded gradient button and turns mouse, keyboard and accelerator input into one
 * OnClick event. Input handlers set or clear FPressed and repaint; Paint reads that flag to choose
 * colours and offsets, builds the face in an off-screen picture and copies it out. Mouse and key
 * clicks drop the pressed look first, then test CanClick, and raise OnClick as the last step. The
 * focus handlers maintain FKeyboardFocus, which Paint uses when deciding on the focus frame.
 */
#include "controls/MyButtonEx.h"

#include "controls/assign.h"
#include "controls/controlaccessible.h"
#include "controls/controlpaint.h"
#include "platform/accessible.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QShortcutEvent>

TMyButtonEx::TMyButtonEx(QWidget* parent)
    : QWidget(parent)
{
    InstallControlAccessibility();
    // Tab reaches the button; a press takes the focus itself, and only for
    // the left button.
    setFocusPolicy(Qt::TabFocus);
    // Qt then skips erasing the background, which is fine because Paint covers the full rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(75, 25);
}

void TMyButtonEx::SetCaption(const QString& value)
{
    if (!Assign(FCaption, value))
        return;
    // The old grab goes before the new one, or the previous letter would keep triggering the
    // button. Id 0 stands for no shortcut: a caption of "&Open" grabs Alt+O, while plain "Open"
    // gives an empty sequence and leaves 0.
    if (FShortcutId != 0)
        releaseShortcut(FShortcutId);
    FShortcutId = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(value);
    if (!mnemonic.isEmpty())
        FShortcutId = grabShortcut(mnemonic);
    update();
    NotifyAccessibleNameChanged(this);
}

TFont TMyButtonEx::Font() const
{
    return TFont::FromQFont(font(), FFontColor);
}

void TMyButtonEx::SetFont(const TFont& value)
{
    // A QFont carries no colour, so the colour is kept apart and Font() joins the two again.
    FFontColor = value.Color;
    setFont(value.ToQFont());
    update();
}

void TMyButtonEx::SetEnabled(bool value)
{
    setEnabled(value);
    // With the press forgotten, a mouse or Space release that arrives later finds FPressed false
    // and does not click.
    FPressed = false;
    repaint();
}

void TMyButtonEx::SetColorField(TColor& field, TColor value)
{
    if (Assign(field, value))
        update();
}

void TMyButtonEx::SetGlyph(const QImage& value)
{
    FGlyph = value;
    update();
}

void TMyButtonEx::SetDrawFocus(bool value)
{
    if (Assign(FDrawFocus, value))
        update();
}

bool TMyButtonEx::CanClick() const
{
    // Tested at the moment of the click rather than at the press, so a button hidden or disabled
    // in between stays silent.
    return ControlVisible(this) && isEnabled();
}

void TMyButtonEx::Click()
{
    FPressed = true;
    if (CanClick())
        Raise(OnClick, this);
}

bool TMyButtonEx::DialogChar(QChar key)
{
    int underlined = -1;
    const QString shown = TCanvas::StripPrefix(FCaption, &underlined);
    // The test for a negative position comes first because it guards the index into the caption:
    // without an underlined letter there is nothing to compare. Case is ignored, so "o" matches
    // "&Open".
    if (underlined < 0 || shown[underlined].toUpper() != key.toUpper() || !ControlCanFocus(this))
        return false;
    // The shortcut reason makes focusInEvent set FKeyboardFocus. A button that already has the
    // focus gets no such event and keeps its present flag.
    if (!hasFocus())
        setFocus(Qt::ShortcutFocusReason);
    Click();
    return true;
}

void TMyButtonEx::KeyClick()
{
    if (FPressed) {
        FPressed = false;
        repaint();
    }
    // The handler may close the window the button lies on: nothing after it.
    if (CanClick())
        Raise(OnClick, this);
}

bool TMyButtonEx::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // When the id differs or DialogChar refuses the key, the event falls through to the base
        // class.
        if (shortcut->shortcutId() == FShortcutId) {
            const QString keys = shortcut->key().toString(QKeySequence::PortableText);
            // "Alt+O": the accelerator is the part after the modifiers.
            const QString letter = keys.section(QLatin1Char('+'), -1);
            if (!letter.isEmpty() && DialogChar(letter[0]))
                return true;
        }
    }
    return QWidget::event(event);
}

void TMyButtonEx::GradientFill(QImage& bitmap, TColor top, TColor bottom)
{
    if (bitmap.isNull())
        return;
    // Equal colours cover the whole bitmap, including the rows and columns the gradient below
    // leaves alone.
    if (top == bottom) {
        bitmap.fill(ToQColor(top));
        return;
    }
    // Worked out in logical rows; a picture with finer pixels takes each
    // device row's colour at its own centre, so the steps are finer too.
    const double ratio = bitmap.devicePixelRatio();
    // The small constant keeps a quotient that lands just under a whole number from losing a row.
    // A picture 50 device rows high at ratio 2 has B = 25.
    const int T = 0, B = static_cast<int>(std::floor(bitmap.height() / ratio + 1e-6)), L = 0,
              R = static_cast<int>(std::floor(bitmap.width() / ratio + 1e-6));
    const TColor from = ColorToRGB(top), to = ColorToRGB(bottom);
    // Change per logical row. From 0xEE to 0xE4 over 25 rows it is -10 / 25 = -0.4, so row 2 gets
    // 238 - 0.8, rounded to 237, and row 24 gets 228.4, rounded to 228.
    const double dr = static_cast<double>(GetRValue(to) - GetRValue(from)) / (B - T);
    const double dg = static_cast<double>(GetGValue(to) - GetGValue(from)) / (B - T);
    const double db = static_cast<double>(GetBValue(to) - GetBValue(from)) / (B - T);
    // Logical limits turned into device pixels: at ratio 2 the fill starts at device row 4, and a
    // width of 75 gives (75 - 2) * 2 = 146 columns.
    const int firstRow = static_cast<int>(std::ceil((T + 2) * ratio - 1e-6));
    const int columns = static_cast<int>(std::ceil((R - L - 2) * ratio - 1e-6));
    for (int row = firstRow; row < bitmap.height(); ++row) {
        // At ratio 2, device rows 4 and 5 become 1.75 and 2.25, lying evenly around logical row 2.
        const double y = ratio == 1.0 ? row : (row + 0.5) / ratio - 0.5;
        const int r = static_cast<int>(RoundHalfEven(GetRValue(from) + (y - T) * dr));
        const int g = static_cast<int>(RoundHalfEven(GetGValue(from) + (y - T) * dg));
        const int b = static_cast<int>(RoundHalfEven(GetBValue(from) + (y - T) * db));
        const QRgb pixel = qRgb(r, g, b);
        for (int x = 0; x < columns; ++x)
            bitmap.setPixel(x, row, pixel);
    }
}

QImage TMyButtonEx::FadedGlyph(const QImage& glyph)
{
    if (glyph.isNull())
        return glyph;
    // These formats carry no alpha of their own and get a flat 50. Other glyphs scale each pixel's
    // alpha: 255 becomes 51, 128 becomes 26 (25.5 goes to the even number) and 0 stays 0, so
    // transparent parts remain transparent.
    const bool paletteOrGrey = !glyph.hasAlphaChannel()
        && (glyph.format() == QImage::Format_Indexed8 || glyph.format() == QImage::Format_Grayscale8
            || glyph.format() == QImage::Format_Grayscale16 || glyph.format() == QImage::Format_Mono
            || glyph.format() == QImage::Format_MonoLSB);
    // ARGB32 is not premultiplied, so alpha can change without touching the colours. The caller's
    // image is unaffected, since scanLine detaches shared data before the writes.
    QImage faded = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const int a = paletteOrGrey ? 50 : static_cast<int>(RoundHalfEven(qAlpha(line[x]) / 256.0 * 51));
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a);
        }
    }
    return faded;
}

QRegion TMyButtonEx::ButtonRegion(int width, int height)
{
    // The region spans (0, 0) to (width + 1, height + 1); its corners are cut
    // by two pixels on the outermost row and one on the next.
    const int right = width + 1, bottom = height + 1;
    QRegion region;
    // For 75 x 25 the region is 76 x 26: rows 0 and 25 start at x = 2 and are 72 wide, rows 1 and
    // 24 start at 1 and are 74 wide, the others are full. A row whose insets use up the width is
    // left out.
    for (int y = 0; y < bottom; ++y) {
        const int fromEdge = std::min(y, bottom - 1 - y);
        const int inset = fromEdge == 0 ? 2 : fromEdge == 1 ? 1 : 0;
        if (right - 2 * inset > 0)
            region += QRect(inset, y, right - 2 * inset, 1);
    }
    return region;
}

void TMyButtonEx::Paint(TCanvas& canvas)
{
    const int W = width(), H = height();
    if (W <= 0 || H <= 0)
        return;
    // The rounded window region follows the size; set only when it changed.
    const QRegion region = ButtonRegion(W, H);
    if (mask() != region)
        setMask(region);

    QImage bitmap = NewPicture(QSize(W, H), canvas.Ratio(), QImage::Format_RGB32);
    // GradientFill with two different colours skips the top two rows and the right two columns;
    // this white shows there where the border does not cover it.
    bitmap.fill(Qt::white);
    TCanvas c(&bitmap);
    c.Font = Font();

    const bool hasGlyph = !FGlyph.isNull();
    const int gw = hasGlyph ? PictureSize(FGlyph).width() : 0;
    const int gh = hasGlyph ? PictureSize(FGlyph).height() : 0;
    const int textWidth = c.TextWidth(FCaption);
    // Glyph, a gap of 3 and caption are centred as one group. With W = 75, a glyph of 16 and text
    // of 30, x = 13 and the caption starts at 32.
    const int x = hasGlyph ? (W - gw - textWidth - 3) / 2 : (W - textWidth) / 2;
    // Halved towards minus infinity so a glyph taller than the button stays
    // centred instead of vanishing.
    const int gy = (H - gh) >> 1;
    const bool enabled = isEnabled();
    const QImage glyph = !hasGlyph ? QImage() : enabled ? FGlyph : FadedGlyph(FGlyph);

    TRect captionRect;
    if (FPressed) {
        GradientFill(bitmap, FClickColorFrom, FClickColorTo);
        if (hasGlyph)
            c.Draw(x + 2, gy + 2, glyph);
        // The 5 is the gap of 3 plus the pressed shift of 2.
        const int tx = hasGlyph ? x + gw + 5 : x;
        captionRect = Rect(tx, 2, tx + textWidth, H + 2);
    } else {
        GradientFill(bitmap, FDefaultColorFrom, FDefaultColorTo);
        if (hasGlyph)
            c.Draw(x, gy, glyph);
        const int tx = hasGlyph ? x + gw + 3 : x;
        captionRect = Rect(tx, 0, tx + textWidth, H);
    }
    c.Font.Color = enabled ? c.Font.Color : TColor(0xC0C0C0);

    c.Pen.Color = FBorderColor;
    // A clear brush makes RoundRect draw only the outline; a solid one would paint over gradient
    // and glyph.
    c.Brush.Style = bsClear;
    c.RoundRect(0, 0, W, H, 5, 5);

    c.DrawText(FCaption, captionRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);

    canvas.CopyRect(Rect(0, 0, W, H), bitmap, Rect(0, 0, W, H));
    // Drawn on the target after the copy, which would otherwise cover it. FDrawFocus asks for the
    // frame however the focus came.
    if (hasFocus() && enabled && (FDrawFocus || FKeyboardFocus))
        canvas.DrawFocusRect(Rect(4, 4, W - 4, H - 4));
}

void TMyButtonEx::paintEvent(QPaintEvent* event)
{
    PaintThroughBitmap(
        this, event->rect(), [this](TCanvas& canvas) { Paint(canvas); }, false);
}

void TMyButtonEx::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Cut at once, so the next Paint finds the mask already matching.
    setMask(ButtonRegion(width(), height()));
}

void TMyButtonEx::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    FPressed = true;
    // The mouse hides the keyboard's focus frame, also when the focus stays.
    FKeyboardFocus = false;
    setFocus(Qt::MouseFocusReason);
    repaint();
}

void TMyButtonEx::mouseMoveEvent(QMouseEvent* event)
{
    if (!FPressed)
        return;
    // Dragging off the button cancels the press for good: coming back does not set FPressed again,
    // and the release then clicks nothing.
    if (!rect().contains(event->position().toPoint())) {
        FPressed = false;
        repaint();
    }
}

void TMyButtonEx::mouseReleaseEvent(QMouseEvent*)
{
    if (!FPressed)
        return;
    // State and picture are settled before OnClick, because the handler may destroy the button.
    FPressed = false;
    repaint();
    if (CanClick())
        Raise(OnClick, this);
}

void TMyButtonEx::keyPressEvent(QKeyEvent* event)
{
    // Enter on the numeric keypad carries KeypadModifier, so that one is let through. Shift+Space
    // and the like go to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Pressed while the key is down, clicked when it comes up.
        if (!event->isAutoRepeat() && isEnabled()) {
            FPressed = true;
            repaint();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks on the way down, once; the repeats of a held key are still accepted below
        // but do nothing.
        if (!event->isAutoRepeat())
            KeyClick();
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TMyButtonEx::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat may deliver releases while Space is still held, so only the real one counts.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // The event is settled before KeyClick, whose handler may delete the button.
    event->accept();
    // A Space whose press was cancelled meanwhile, for instance by SetEnabled, does not click.
    if (FPressed)
        KeyClick();
}

namespace {
// Reasons that only hand the focus back to where it was: a window becoming
// active again, a popup closing. They keep how the focus came.
bool ReturnsFocus(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

void TMyButtonEx::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (!ReturnsFocus(reason))
        FKeyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    repaint();
}

void TMyButtonEx::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Switching to another window keeps the flag, so a button reached by Tab shows its frame again
    // when the window returns.
    if (!ReturnsFocus(event->reason()))
        FKeyboardFocus = false;
    repaint();
}
