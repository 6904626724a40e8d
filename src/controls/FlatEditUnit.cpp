/*
 * Implements a flat line edit and a flat combo box that paint their own frames over Qt's widgets.
 * In the edit, focus, mouse, colour and parent changes end in RedrawFrame, which settles FColor
 * and the palette; paintEvent then lets QLineEdit draw and lays the frame on top. Typed characters
 * pass FilterChar and then the OnKeyPress handler before QLineEdit sees them. The combo box paints
 * itself entirely in Paint from FStyle, FDroppedDown and the focus, while QComboBox still runs the
 * list and the embedded edit. Its popup and edit are watched through an event filter so that those
 * states stay current.
 */
#include "controls/FlatEditUnit.h"

#include "controls/assign.h"
#include "controls/controlaccessible.h"
#include "controls/controlpaint.h"
#include "core/codepage.h"
#include "core/exceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace {

// Text margins, edit height and ring count all rest on this one width, so the text stays clear of
// the painted rings.
constexpr int FrameWidth = 3;

// Frames `rings` rings inside `r`, the outermost in `outer` and the rest in
// `inner`. The innermost first: a frame meets what it encloses at a
// fractional ratio by reaching out to it, so that must be painted already.
void FrameRings(TCanvas& canvas, const TRect& r, TColor outer, TColor inner, int rings)
{
    for (int i = rings - 1; i >= 0; --i) {
        // Each ring lies one pixel further in: for a 121 x 19 edit the rings are (0, 0, 121, 19),
        // (1, 1, 120, 18) and (2, 2, 119, 17).
        const TRect ring = Rect(r.Left + i, r.Top + i, r.Right - i, r.Bottom - i);
        // A control too small for all its rings loses the inner ones: at a height of 4 the third
        // would run from 2 to 2.
        if (ring.IsEmpty())
            continue;
        canvas.Brush.Color = ColorToRGB(i == 0 ? outer : inner);
        canvas.FrameRect(ring);
    }
}

void SetBaseColor(QWidget* widget, TColor color)
{
    // RedrawFrame comes here on every hover and focus change, and a palette write sends a
    // PaletteChange back to the widget, so an unchanged colour is not written.
    const QColor c = ToQColor(color);
    if (widget->palette().color(QPalette::Base) == c)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, c);
    widget->setPalette(palette);
}

void SetTextColor(QWidget* widget, TColor color)
{
    // Sets the three roles that edits, lists and buttons take their text from. Without a colour
    // group setColor covers all of them, so a disabled widget gets the same colour.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, ToQColor(color));
    palette.setColor(QPalette::WindowText, ToQColor(color));
    palette.setColor(QPalette::ButtonText, ToQColor(color));
    widget->setPalette(palette);
}

} // namespace

// ---------------------------------------------------------------- flat edit

TMyCustomFlatEdit::TMyCustomFlatEdit(QWidget* parent)
    : QLineEdit(parent)
{
    InstallControlAccessibility();
    // The style's own frame is off; the margins reserve the room that PaintFrame later draws in.
    setFrame(false);
    setTextMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    setGeometry(0, 0, 121, 19);
    if (parent)
        TakeParentColor();
    // TakeParentColor redraws only if the parent's colour differs from the default, and without a
    // parent it is not called, so the palette is brought in line with FColor here.
    RedrawFrame();
}

int TMyCustomFlatEdit::asInteger() const
{
    if (FValueType == evDefault || text().isEmpty())
        return 0;
    return StrToInt(WideToAnsi(text()));
}

void TMyCustomFlatEdit::SetColorFocused(TColor value)
{
    if (Assign(FColorFocused, value))
        RedrawFrame();
}

void TMyCustomFlatEdit::SetColorBorder(TColor value)
{
    if (Assign(FColorBorder, value))
        RedrawFrame();
}

void TMyCustomFlatEdit::SetColorFlat(TColor value)
{
    // An equal colour still goes through while the parent's colour is followed, because setting it
    // must end the following.
    if (value == FColorFlat && !FParentColor)
        return;
    FColorFlat = value;
    FParentColor = false;
    RedrawFrame();
}

// Switching this on takes the parent's colour at once. Switching it off keeps the last colour
// taken, as FColorFlat is left alone.
void TMyCustomFlatEdit::SetParentColor(bool value)
{
    if (!Assign(FParentColor, value))
        return;
    if (value && parentWidget())
        TakeParentColor();
    RedrawFrame();
}

// Writes FColorFlat directly, since SetColorFlat would clear FParentColor. The field must change
// before RedrawFrame: the palette write there can lead back here through changeEvent, and the
// comparison then ends the round.
void TMyCustomFlatEdit::TakeParentColor()
{
    const TColor color = ParentColorOf(this);
    if (color == FColorFlat)
        return;
    FColorFlat = color;
    RedrawFrame();
}

TFont TMyCustomFlatEdit::Font() const
{
    // A QFont holds no colour, so FFontColor keeps it beside the widget's font.
    return TFont::FromQFont(font(), FFontColor);
}

void TMyCustomFlatEdit::SetFont(const TFont& value)
{
    FFontColor = value.Color;
    SetTextColor(this, value.Color);
    // A changed font arrives in changeEvent as FontChange, which fits the height through
    // AdjustHeight.
    setFont(value.ToQFont());
}

void TMyCustomFlatEdit::AdjustHeight()
{
    // A text height of 13 gives 13 + 2 * 3 = 19. The width stays as it is.
    resize(width(), QFontMetrics(font()).height() + 2 * FrameWidth);
}

// The edit's own focus always highlights. Hover highlights only while no TMyFlatEdit has the
// focus, so two edits do not light up together; a focused edit of another class derived from
// TMyCustomFlatEdit does not suppress it. FColor goes both to the palette, which colours the
// inside, and to the inner rings, so the two blend into one face.
void TMyCustomFlatEdit::RedrawFrame()
{
    bool flatEditActive = false;
    if (QWidget* active = QApplication::focusWidget())
        flatEditActive = dynamic_cast<TMyFlatEdit*>(active) != nullptr;
    const bool plain = !hasFocus() && (!FHover || flatEditActive);
    FHighlighted = !plain;
    FColor = FHighlighted ? FColorFocused : FColorFlat;
    SetBaseColor(this, FColor);
    update();
}

void TMyCustomFlatEdit::MouseEnter()
{
    // Hover is not taken up while no window of the application is active. RedrawFrame still runs,
    // so the look matches whatever FHover holds.
    if (QApplication::activeWindow())
        FHover = true;
    RedrawFrame();
}

void TMyCustomFlatEdit::MouseLeave()
{
    FHover = false;
    RedrawFrame();
}

void TMyCustomFlatEdit::PaintFrame(TCanvas& canvas) const
{
    FrameRings(canvas, Rect(0, 0, width(), height()), FColorBorder, FColor, FrameWidth);
    // A read-only edit shows no caret: the focus is marked on the frame.
    if (hasFocus() && isReadOnly())
        canvas.DrawFocusRect(Rect(1, 1, width() - 1, height() - 1));
}

int TMyCustomFlatEdit::ValueForStep() const
{
    // Empty text counts as 0, so the first Increment on an empty edit writes 1. Text that is no
    // integer raises the error of StrToInt.
    return text().isEmpty() ? 0 : StrToInt(WideToAnsi(text()));
}

void TMyCustomFlatEdit::Increment()
{
    if (FValueType != evtInteger)
        return;
    const int value = ValueForStep();
    // With FMaxValue 10, 9 becomes 10 and 10 stays. The second test matters when there is no upper
    // limit, as value + 1 would overflow at the largest int.
    if ((FMaxValue == 0 || value < FMaxValue) && value < std::numeric_limits<int>::max())
        setText(QString::number(value + 1));
}

void TMyCustomFlatEdit::Decrement()
{
    if (FValueType != evtInteger)
        return;
    const int value = ValueForStep();
    // With FMinValue 0, 1 becomes 0 and 0 stays. Unlike the maximum, a minimum of 0 is a real
    // limit. Since value must lie above an int, value - 1 cannot overflow.
    if (FMinValue < value)
        setText(QString::number(value - 1));
}

// Character 8 stands for backspace, as keyPressEvent passes it. This base version accepts nothing
// in evtFloat, not even backspace; a derived class decides that by overriding it.
bool TMyCustomFlatEdit::AcceptsChar(QChar key) const
{
    return FValueType == evtInteger && ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8));
}

// Runs before QLineEdit handles the key and may change text and caret itself. It keeps typing from
// adding a leading zero at the front and backspace from leaving the edit empty.
bool TMyCustomFlatEdit::FilterChar(QChar key)
{
    if (FValueType == evDefault)
        return true;
    if (!AcceptsChar(key))
        return false;
    const QString current = text();
    const bool backspace = key == QChar(8);
    // With the caret in front of a lone 0, a further 0 is refused by the last test below instead
    // of making 00.
    if (current == QLatin1String("0"))
        setCursorPosition(0);
    // These are the cases where backspace would leave nothing: all of a longer text is selected,
    // or at most one character is there. So 7 becomes 0, and so does a fully selected 120, while
    // 120 with the caret at its end goes on to become 12.
    if ((current.size() > 1 && hasSelectedText() && selectedText() == current && backspace) || (current.size() <= 1 && backspace)) {
        // The caret goes to the start, so the backspace that follows removes
        // nothing.
        setText(QStringLiteral("0"));
        setCursorPosition(0);
    }
    // Refuses a 0 typed in front of existing text, such as 012 from 12. An empty edit takes the 0,
    // and so does a selection, which the 0 replaces.
    if (key == QLatin1Char('0') && !text().isEmpty() && cursorPosition() == 0 && !hasSelectedText())
        return false;
    return true;
}

// Takes a key through up to four stages: the stepping keys of the numeric modes, FilterChar, the
// OnKeyPress handler and finally QLineEdit. A stage that handles or refuses the key accepts the
// event, so it does not travel on to the parent widget.
void TMyCustomFlatEdit::keyPressEvent(QKeyEvent* event)
{
    if (FValueType == evtInteger || FValueType == evtFloat) {
        // Delete yields no printable character, so it would go round FilterChar and could empty
        // the text. The numeric modes therefore swallow it.
        if (event->key() == Qt::Key_Delete) {
            event->accept();
            return;
        }
        // In evtFloat the keys are consumed too, but Increment and Decrement return without a
        // change there.
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            if (event->key() == Qt::Key_Up)
                Increment();
            else
                Decrement();
            event->accept();
            return;
        }
    }

    QChar key;
    if (event->key() == Qt::Key_Backspace)
        key = QChar(8);
    else if (!event->text().isEmpty() && event->text()[0].isPrint())
        key = event->text()[0];
    // Home, Return and control combinations have no printable text, so they go straight to
    // QLineEdit without the filter or OnKeyPress.
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!FilterChar(key)) {
        event->accept();
        return;
    }
    // The handler gets key by reference, which leaves three outcomes: unchanged, the original
    // event goes on; replaced, a new event carries the substitute; set to null, nothing is typed.
    // A substitute does not pass FilterChar again.
    const QChar typed = key;
    Raise(OnKeyPress, this, key);
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else if (!key.isNull()) {
        // The handler replaced the character: type its choice instead.
        QKeyEvent replaced(
            event->type(), key == QChar(8) ? int(Qt::Key_Backspace) : 0, event->modifiers(), key == QChar(8) ? QString() : QString(key));
        QLineEdit::keyPressEvent(&replaced);
    }
    // QLineEdit may have ignored the event, and a null key never reached it; accepting here ends
    // the key's journey in each case.
    event->accept();
}

void TMyCustomFlatEdit::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A purely sideways turn, with y 0 and x not 0, does not step the value.
    const bool vertical = delta.y() != 0 || delta.x() == 0;
    if (vertical && (FValueType == evtInteger || FValueType == evtFloat)) {
        // Only the sign counts: a delta of 120 and one of 240 both step by one.
        if (delta.y() > 0)
            Increment();
        else
            Decrement();
    }
    // Accepted in all modes, so a scrolling parent does not move while the mouse is over the edit.
    event->accept();
}

void TMyCustomFlatEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Shows a long number from its beginning once the edit is left.
    if (FValueType == evtFloat)
        setCursorPosition(0);
}

bool TMyCustomFlatEdit::event(QEvent* event)
{
    // The base class goes first, so its own focus and hover handling is done before the look is
    // chosen.
    const bool result = QLineEdit::event(event);
    switch (event->type()) {
    case QEvent::Enter: MouseEnter(); break;
    case QEvent::Leave: MouseLeave(); break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: RedrawFrame(); break;
    case QEvent::ParentChange:
        if (FParentColor && parentWidget())
            TakeParentColor();
        break;
    default: break;
    }
    return result;
}

void TMyCustomFlatEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange: AdjustHeight(); break;
    case QEvent::EnabledChange: RedrawFrame(); break;
    case QEvent::PaletteChange:
        // A new colour of the parent reaches the children as a palette change.
        if (FParentColor && parentWidget())
            TakeParentColor();
        break;
    default: break;
    }
}

void TMyCustomFlatEdit::paintEvent(QPaintEvent* event)
{
    // The base class paints the inside and the text first; the frame has to follow, or that
    // painting would cover it.
    QLineEdit::paintEvent(event);
    PaintThroughBitmap(
        this, event->rect(), [this](TCanvas& canvas) { PaintFrame(canvas); }, true);
}

// ----------------------------------------------------------- flat combo box

namespace {

// Gives every entry of the drop-down list the combo box's ItemHeight.
class TFlatComboDelegate : public QStyledItemDelegate
{
public:
    // The box is also the QObject parent, so the delegate is destroyed with it and FBox needs no
    // separate ownership.
    explicit TFlatComboDelegate(TMyFlatComboBox* box)
        : QStyledItemDelegate(box)
        , FBox(box)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height is read from the box at each layout, so a new ItemHeight shows only after the
        // view lays its items out again. The width remains that of the base class.
        size.setHeight(FBox->ItemHeight());
        return size;
    }

private:
    TMyFlatComboBox* FBox;
};

// Drops the list down as a list under the control, DropDownCount entries
// tall with a scroll bar, where a style would otherwise open it as a menu
// of every entry over the control.
class TDropDownListStyle : public QProxyStyle
{
public:
    // Built on a style of the application's kind: a proxy would take the
    // application's own style as its property.
    TDropDownListStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for every flat combo box, freed with the application.
QStyle* DropDownListStyle()
{
    // setStyle does not take ownership, so the application object is made the owner. The QPointer
    // turns null when that object destroys the style, and a later call then builds a new one
    // instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new TDropDownListStyle();
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

// QRect's bottom() and right() are the last pixels inside, hence the + 1. With a control from 700
// to 719, a list of 150 and a screen from 0 to 767, y starts at 720; 870 exceeds 768 and 550 is on
// the screen, so the list opens at 550.
QPoint DropDownPosition(const QRect& control, const QSize& list, const QRect& screen)
{
    int y = control.bottom() + 1;
    if (y + list.height() > screen.bottom() + 1 && control.top() - list.height() >= screen.top())
        y = control.top() - list.height();
    // If neither side has room, the list is pushed back onto the screen and may cover the control.
    // The outer max makes the top win, so a list taller than the screen runs off at the bottom; x
    // works likewise.
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - list.height()));
    const int x = std::max(screen.left(), std::min(control.left(), screen.right() + 1 - list.width()));
    return {x, y};
}

TMyFlatComboBox::TMyFlatComboBox(QWidget* parent)
    : QComboBox(parent)
{
    InstallControlAccessibility();
    setStyle(DropDownListStyle());
    setMaxVisibleItems(DefaultDropDownCount);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setItemDelegate(new TFlatComboDelegate(this));
    // The popup is a window of its own, so its closing can be seen only through a filter on that
    // window.
    view()->window()->installEventFilter(this);
    // Needed although FStyle already starts as csDropDown: only this call makes the box editable
    // and prepares its edit.
    SetStyle(csDropDown);
    ApplyColor();
    connect(this, &QComboBox::currentIndexChanged, this, [this] { update(); });
}

void TMyFlatComboBox::SetStyle(TComboBoxStyle value)
{
    FStyle = value;
    const bool editable = value == csDropDown || value == csSimple;
    if (isEditable() != editable) {
        // Turning editing on creates a new line edit and turning it off destroys the old one, so
        // the frame and the event filter are set up again on each such switch.
        setEditable(editable);
        if (editable) {
            lineEdit()->setFrame(false);
            lineEdit()->installEventFilter(this);
        }
    }
    PlaceEdit();
    update();
}

void TMyFlatComboBox::ApplyColor()
{
    QPalette palette = this->palette();
    const QColor c = ToQColor(FColor);
    palette.setColor(QPalette::Base, c);
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Button, c);
    setPalette(palette);
    // The list's entries sit on the control's colour too.
    QPalette list = view()->palette();
    list.setColor(QPalette::Base, c);
    view()->setPalette(list);
}

void TMyFlatComboBox::SetColor(TColor value)
{
    FColor = value;
    ApplyColor();
    update();
}

void TMyFlatComboBox::SetColorArrow(TColor value)
{
    if (Assign(FColorArrow, value))
        update();
}

void TMyFlatComboBox::SetColorArrowBackground(TColor value)
{
    if (Assign(FColorArrowBackground, value))
        update();
}

void TMyFlatComboBox::SetColorBorder(TColor value)
{
    if (Assign(FColorBorder, value))
        update();
}

void TMyFlatComboBox::SetItemHeight(int value)
{
    // Zero and negative heights are ignored. The new layout makes the view ask the delegate for
    // its sizes again.
    if (value > 0 && Assign(FItemHeight, value))
        view()->doItemsLayout();
}

TFont TMyFlatComboBox::Font() const
{
    return TFont::FromQFont(font(), FFontColor);
}

void TMyFlatComboBox::SetFont(const TFont& value)
{
    FFontColor = value.Color;
    SetTextColor(this, value.Color);
    SetTextColor(view(), value.Color);
    setFont(value.ToQFont());
}

TRect TMyFlatComboBox::ButtonRect() const
{
    const int W = width(), H = height();
    // For a 100 x 21 box this is (88, 0, 99, 21). DrawButton widens it to (87, 0, 100, 21), and
    // column 87 is also the right side of the frame from DrawFrame, so both share one line.
    return Rect(W - ButtonWidth - 1, 0, W - 1, H);
}

void TMyFlatComboBox::DrawButton(TCanvas& canvas) const
{
    TRect r = ButtonRect();
    r.Left -= 1;
    r.Right += 1;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = FColorArrowBackground;
    canvas.FillRect(r);
    canvas.Brush.Color = FColorBorder;
    canvas.FrameRect(r);

    // For the same box x0 is 87 + 6 - 6 = 87 and y0 is 0 + 10 - 1 = 9. The arrow then spans 91 to
    // 95 with its tip at 93, the middle of the button.
    const int x0 = r.Left + (r.Right - r.Left) / 2 - 6;
    const int y0 = r.Top + (r.Bottom - r.Top) / 2 - 1;
    // Draws one arrow shifted by dx and dy, pointing up while the list is open and down otherwise.
    auto triangle = [&](int dx, int dy, TColor color) {
        if (canvas.Ratio() > 1.0) {
            // Finer pixels: the same triangle, its slanted edges stepped at
            // the device's resolution rather than in whole logical pixels.
            const qreal left = x0 + 4 + dx, top = y0 + dy;
            QPolygonF shape;
            if (FDroppedDown)
                shape << QPointF(left + 2.5, top) << QPointF(left + 5, top + 3) << QPointF(left, top + 3);
            else
                shape << QPointF(left, top) << QPointF(left + 5, top) << QPointF(left + 2.5, top + 3);
            QPainter painter(canvas.Image());
            // A pen would add an outline and make the arrow larger than its 5 by 3 shape.
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(ColorToRGB(color)));
            painter.drawPolygon(shape);
            return;
        }
        canvas.Brush.Color = color;
        canvas.Pen.Color = color;
        if (FDroppedDown)
            canvas.Polygon({{x0 + 4 + dx, y0 + 2 + dy}, {x0 + 8 + dx, y0 + 2 + dy}, {x0 + 6 + dx, y0 + dy}});
        else
            canvas.Polygon({{x0 + 4 + dx, y0 + dy}, {x0 + 8 + dx, y0 + dy}, {x0 + 6 + dx, y0 + 2 + dy}});
    };
    if (isEnabled()) {
        triangle(0, 0, FColorArrow);
    } else {
        // The white copy, one pixel down and right, must come first so that the grey one covers it
        // and leaves only a light edge.
        triangle(1, 1, 0xFFFFFF);
        triangle(0, 0, 0x808080);
    }
}

void TMyFlatComboBox::DrawSelectionStrip(TCanvas& canvas) const
{
    const int W = width(), H = height();
    const TRect client = Rect(2, 3, W - 2, H - 3);
    // For W = 100 this covers columns 79 to 83, the last five of the text area, which ends at 84.
    // It is painted after the text and so cuts off a long entry there.
    const TRect strip = Rect(client.Right - ButtonWidth - 8, client.Top, client.Right - ButtonWidth - 3, client.Bottom);
    const bool focused = hasFocus() && !FDroppedDown;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = focused ? clHighlight : FColor;
    canvas.FillRect(strip);
    if (focused) {
        canvas.Brush.Color = clHighlight;
        canvas.FrameRect(Rect(3, 3, W - 3 - ButtonWidth - 2, H - 3));
        canvas.Brush.Color = clWindow;
    }
}

void TMyFlatComboBox::DrawFrame(TCanvas& canvas) const
{
    FrameRings(canvas, Rect(0, 0, width() - ButtonWidth - 1, height()), FColorBorder, FColor, 3);
    if (FStyle != csSimple)
        DrawButton(canvas);
}

// Layers are painted from back to front: face, button, text, selection strip and then the frame,
// which covers whatever reached the edge. The highlight needs the focus and a closed list.
void TMyFlatComboBox::Paint(TCanvas& canvas) const
{
    const int W = width(), H = height();
    if (W <= 0 || H <= 0)
        return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = FColor;
    canvas.FillRect(Rect(0, 0, W - ButtonWidth - 4, H));
    if (FStyle != csSimple)
        DrawButton(canvas);

    // The text of a list-only combo box; an editable one shows its edit.
    if (!isEditable()) {
        const TRect textRect = Rect(3, 3, W - 3 - ButtonWidth - 2, H - 3);
        const bool focused = hasFocus() && !FDroppedDown;
        canvas.Brush.Color = focused ? clHighlight : FColor;
        canvas.FillRect(textRect);
        canvas.Font = Font();
        if (focused)
            canvas.Font.Color = clHighlightText;
        // Comes after the focus colour so that grey wins for a disabled control.
        if (!isEnabled())
            canvas.Font.Color = clGrayText;
        TRect r = Rect(textRect.Left + 2, textRect.Top, textRect.Right, textRect.Bottom);
        // The text must not fill its background over the highlight; the solid brush is put back
        // for the fills and frames that follow.
        canvas.Brush.Style = bsClear;
        canvas.DrawText(currentText(), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        canvas.Brush.Style = bsSolid;
    }

    if (FStyle == csDropDown && FDroppedDown) {
        canvas.Brush.Color = clWindow;
        canvas.FrameRect(Rect(2, 2, W - ButtonWidth - 3, H - 2));
    } else if (FStyle != csDropDown) {
        DrawSelectionStrip(canvas);
    }
    DrawFrame(canvas);
}

void TMyFlatComboBox::paintEvent(QPaintEvent* event)
{
    PaintThroughBitmap(
        this, event->rect(), [this](TCanvas& canvas) { Paint(canvas); }, false);
}

void TMyFlatComboBox::PlaceEdit()
{
    if (!isEditable() || !lineEdit())
        return;
    // For a width of 100 the edit is 81 wide and ends at 3 + 81 = 84, where the text of a
    // list-only box ends too. QComboBox places the edit by its style's measures, so this has to
    // run after the base class in the resize, show and change handlers.
    lineEdit()->setGeometry(FrameWidth, FrameWidth, width() - ButtonWidth - 8, height() - 2 * FrameWidth);
}

void TMyFlatComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    PlaceEdit();
}

void TMyFlatComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    PlaceEdit();
}

void TMyFlatComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // As setFont brings this event about, a height of one's own has to be set after the font,
        // not before it.
        FItemHeight = 13;
        view()->doItemsLayout();
        PlaceEdit();
        update();
        break;
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        PlaceEdit();
        update();
        break;
    default: break;
    }
}

void TMyFlatComboBox::UpdateActive()
{
    bool active = FDroppedDown || hasFocus();
    // In an editable box the keyboard focus may sit on the embedded edit, which counts as the
    // control being active.
    if (lineEdit() && lineEdit()->hasFocus())
        active = true;
    if (active != FActive) {
        FActive = active;
        update();
    }
}

void TMyFlatComboBox::SetDroppedDown(bool value)
{
    // One closing can be reported twice, by the popup's Hide event and by hidePopup; the second
    // finds nothing to change.
    if (!Assign(FDroppedDown, value))
        return;
    UpdateActive();
    update();
}

void TMyFlatComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list drops below the control (above it when the screen ends), so
    // the control and its upturned arrow stay in sight.
    QWidget* popup = view()->window();
    // The base class has sized and placed the popup by now, so its final size can be used to move
    // it. Without a screen it stays where the base class put it.
    if (const QScreen* screen = this->screen())
        popup->move(DropDownPosition(QRect(mapToGlobal(QPoint(0, 0)), size()), popup->size(), screen->availableGeometry()));
    SetDroppedDown(true);
}

void TMyFlatComboBox::hidePopup()
{
    QComboBox::hidePopup();
    SetDroppedDown(false);
}

bool TMyFlatComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // The list can close without hidePopup (a click outside it).
    if (watched == view()->window() && event->type() == QEvent::Hide)
        SetDroppedDown(false);
    // A list-only box has no line edit, hence the null test. The event is only observed and still
    // goes to the base class.
    if (lineEdit() && watched == lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        UpdateActive();
    return QComboBox::eventFilter(watched, event);
}

void TMyFlatComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    UpdateActive();
    // UpdateActive repaints only if FActive changes, but the highlight follows hasFocus. While the
    // list is open FActive stays true whatever the focus does, so the repaint is requested here as
    // well.
    update();
}

void TMyFlatComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    UpdateActive();
    update();
}

// For a width of 100 the button area starts at x = 87, the left line of the button's outline. Such
// a press opens the list and skips the base class, which would judge the position by its style's
// own arrow area.
void TMyFlatComboBox::mousePressEvent(QMouseEvent* event)
{
    // Our own button opens the list of an editable combo box too.
    if (isEditable() && event->button() == Qt::LeftButton && event->position().x() >= width() - ButtonWidth - 2) {
        showPopup();
        return;
    }
    QComboBox::mousePressEvent(event);
}
