/*
 * Describes the custom-painted controls to screen readers through Qt's accessibility interfaces.
 * One factory, registered once per process, picks an adapter by the control's class. The adapters
 * keep no data of their own: they read the widget each time they are asked, so their answers
 * follow its present state. Names, states and values are returned directly, while presses and the
 * opening of the drop-down are queued and run from the event loop after the reader's call has
 * returned. The unchecked casts from widget() rely on each adapter having been built for a control
 * of its own class.
 */
#include "controls/controlaccessible.h"

#include "controls/FSProgressBar.h"
#include "controls/FlatEditUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "platform/accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>

namespace {

// A press from a screen reader returns before the click runs: a click that
// opens a modal window would otherwise hold the reader's call until the
// window closes. A button gone meanwhile takes its click with it.
template<typename TButton, typename TClick> void PressLater(TButton* button, TClick click)
{
    // The button is also the context object of the queued call. Qt discards the call when that
    // object is destroyed first, so the captured pointer is not used after the button's end.
    QMetaObject::invokeMethod(
        button, [button, click] { (button->*click)(); }, Qt::QueuedConnection);
}

// A push button whose press runs the button's own click; the widget stays
// enabled, so the disabled state is the button's own flag.
class TImageButtonAccessible : public QAccessibleWidget
{
public:
    explicit TImageButtonAccessible(TImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    // The static cast holds because the constructor accepts no other type of widget.
    TImageButton* Button() const { return static_cast<TImageButton*>(widget()); }

    // A button may serve as a page tab.
    QAccessible::Role role() const override { return AccessibleRoleOf(widget(), QAccessible::Button); }

    QAccessible::State state() const override
    {
        // Starting from the base state keeps what Qt works out from the widget itself, such as
        // focus and visibility. Only the bits that the button tracks in its own flags are then
        // replaced.
        QAccessible::State state = QAccessibleWidget::state();
        state.disabled = !Button()->Enabled();
        state.pressed = Button()->Pressed();
        state.hotTracked = Button()->Hover();
        return state;
    }

    QStringList actionNames() const override
    {
        // The base class's actions are left out as well: it sees an enabled widget and could not
        // tell that the button is switched off.
        if (!Button()->Enabled())
            return {};
        return {pressAction()};
    }

    void doAction(const QString& name) override
    {
        // Enabled is not tested here because Click tests it when the queued call runs. A button
        // switched off between the request and the call therefore raises nothing.
        if (name == pressAction())
            PressLater(Button(), &TImageButton::Click);
    }
};

// A gradient button: named by its caption, pressed as Space does.
class TMyButtonExAccessible : public QAccessibleWidget
{
public:
    explicit TMyButtonExAccessible(TMyButtonEx* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    TMyButtonEx* Button() const { return static_cast<TMyButtonEx*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the widget wins over the caption; the base class returns it
        // further down.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return AccessibleCaption(Button()->Caption());
        if (t == QAccessible::Accelerator) {
            // The accelerator is taken from the ampersand in the caption: "&Import" gives Alt+I. A
            // caption without one gives an empty text.
            const QKeySequence mnemonic = QKeySequence::mnemonic(Button()->Caption());
            return mnemonic.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Unlike the image button, this one is disabled through the widget, so the disabled bit is
        // right as the base class sets it.
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->Pressed();
        state.defaultButton = Button()->Default();
        return state;
    }

    QStringList actionNames() const override
    {
        if (!Button()->isEnabled())
            return QAccessibleWidget::actionNames();
        // The press stands in front of the inherited actions, so a client that runs the first
        // action presses the button instead of merely focusing it.
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            PressLater(Button(), &TMyButtonEx::KeyClick);
        else
            QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != pressAction())
            return QAccessibleWidget::keyBindingsForAction(name);
        const QKeySequence mnemonic = QKeySequence::mnemonic(Button()->Caption());
        // Without a mnemonic the answer is an empty list, not a list with one empty string, which
        // would look like a key binding.
        if (mnemonic.isEmpty())
            return {};
        return {mnemonic.toString(QKeySequence::NativeText)};
    }
};

// The progress bar reads its position within its range.
class TProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TProgressBarAccessible(TFSProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    TFSProgressBar* Bar() const { return static_cast<TFSProgressBar*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The value interface is a second base class and lies at another address than the first.
        // The static_cast adjusts the pointer before it becomes void*; Qt casts it back without
        // any further check.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        // The subtraction is done in double, so a minimum far below zero cannot overflow it. An
        // empty or reversed range would make the division meaningless and reads as the plain
        // position instead.
        const double range = double(Bar()->Max()) - Bar()->Min();
        if (range <= 0)
            return QString::number(Bar()->Position());
        // With a range of 50 to 150 and a position of 75 this is 25 * 100 / 100, read as "25 %".
        // The cast cuts the fraction off: 2 of 3 reads 66, and 99.9 does not yet read as 100.
        const int percent = int((Bar()->Position() - Bar()->Min()) * 100.0 / range);
        return QString::number(percent) + QStringLiteral(" %");
    }

    QVariant currentValue() const override { return Bar()->Position(); }
    // The bar only reports progress, so a client's attempt to set the value is dropped.
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumValue() const override { return Bar()->Min(); }
    QVariant minimumStepSize() const override { return 1; }
};

// The profile choice: named by what it chooses, its value the chosen entry.
// (The toolkit's own combo box on this desktop is named by its value, so a
// screen reader would never say what is being chosen.)
class TFlatComboAccessible : public QAccessibleWidget
{
public:
    explicit TFlatComboAccessible(TMyFlatComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    TMyFlatComboBox* Box() const { return static_cast<TMyFlatComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The drop-down list, whose entries a screen reader reads.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        // The view is the only child. This method and indexOfChild must stay each other's inverse:
        // index 0 is the view, and anything else is null here and -1 there.
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return child && child->object() == Box()->view() ? 0 : -1; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        // Derived from expanded so that exactly one of the two bits is set.
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        if (!Box()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        TMyFlatComboBox* box = Box();
        // Both actions toggle the list. Whether to open or close it is decided inside the queued
        // call, from the state the list has by then, so two requests in a row open it and close it
        // again.
        QMetaObject::invokeMethod(
            box,
            [box] {
                if (box->view()->isVisible())
                    box->hidePopup();
                else
                    box->showPopup();
            },
            Qt::QueuedConnection);
    }
};

// A flat edit. A read-only one is text that can be read and selected but
// not changed, and is told as read-only only (the toolkit's own line edit
// reports it as editable too).
class TFlatEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    explicit TFlatEditAccessible(TMyCustomFlatEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    TMyCustomFlatEdit* Edit() const { return static_cast<TMyCustomFlatEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        // A read-only edit hands out no editing interface, which leaves a client with reading and
        // selecting only. The flag is read at each request and not remembered.
        if (type == QAccessible::EditableTextInterface && !Edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Edit()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit()->isReadOnly();
        state.editable = !state.readOnly;
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Both offsets are already 0 here, so an unknown index or a missing selection reports an
        // empty range. The edit has one selection at most, hence index 0 is the only valid one.
        if (selectionIndex != 0 || !Edit()->hasSelectedText())
            return;
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // With room for a single selection, adding one replaces the present one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            Edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The interface speaks of start and end, the edit of start and length: 2 to 5 becomes
        // start 2, length 3.
        if (selectionIndex == 0)
            Edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset < 0 || endOffset < startOffset)
            return {};
        // An end beyond the text is cut by mid: 3 to 9 of "hello" gives "lo".
        return Edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = Edit()->text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(Edit()->font());
        const QRect box = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
        // The width of the text before the character gives its left edge, so offset 2 starts after
        // the advance of the first two characters. The box takes the full inner height of the edit
        // and is turned into screen coordinates below.
        const QRect local(box.left() + metrics.horizontalAdvance(shown.left(offset)), box.top(),
            metrics.horizontalAdvance(shown.at(offset)), box.height());
        return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // Uses characterRect for each test, so both directions agree and the point is in screen
        // coordinates too. A point that hits no character, or an empty text, gives -1.
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // Editable text, for an edit that is not read-only.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    // An insertion is the replacement of an empty range, just as a deletion is a replacement by an
    // empty text, so the checks in replaceText cover all three.
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const QString old = Edit()->text();
        // A client may still hold the editing interface from before the edit became read-only, so
        // the flag is tested again. A range that does not fit is refused whole, not cut to size.
        if (Edit()->isReadOnly() || startOffset < 0 || endOffset < startOffset || endOffset > old.size())
            return;
        // Replacing 1 to 3 of "abcd" by "X" joins "a", "X" and "d" into "aXd".
        Edit()->setText(old.left(startOffset) + text + old.mid(endOffset));
    }
};

// Qt calls this for objects that need an interface and takes ownership of the one returned. The
// dynamic casts also accept derived classes, and the first match wins, so a class derived from a
// listed one needs its own test before it. Null leaves the object to other factories and to Qt's
// own.
QAccessibleInterface* ControlFactory(const QString&, QObject* object)
{
    if (auto* edit = dynamic_cast<TMyCustomFlatEdit*>(object))
        return new TFlatEditAccessible(edit);
    if (auto* box = dynamic_cast<TMyFlatComboBox*>(object))
        return new TFlatComboAccessible(box);
    if (auto* button = dynamic_cast<TImageButton*>(object))
        return new TImageButtonAccessible(button);
    if (auto* button = dynamic_cast<TMyButtonEx*>(object))
        return new TMyButtonExAccessible(button);
    if (auto* bar = dynamic_cast<TFSProgressBar*>(object))
        return new TProgressBarAccessible(bar);
    return nullptr;
}
} // namespace

void InstallControlAccessibility()
{
    // The initialiser of a function's static runs once, so any number of controls can call this
    // and the factory is still registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(ControlFactory);
        return true;
    }();
    (void)installed;
}
