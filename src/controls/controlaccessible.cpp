#include "controls/controlaccessible.h"

#include "controls/FSProgressBar.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "platform/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A push button whose press runs the button's own click; the widget stays
// enabled, so the disabled state is the button's own flag.
class TImageButtonAccessible : public QAccessibleWidget
{
public:
    explicit TImageButtonAccessible(TImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    TImageButton* Button() const { return static_cast<TImageButton*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.disabled = !Button()->Enabled();
        state.pressed = Button()->Pressed();
        state.hotTracked = Button()->Hover();
        return state;
    }

    QStringList actionNames() const override
    {
        if (!Button()->Enabled())
            return {};
        return {pressAction()};
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            Button()->Click();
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
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return AccessibleCaption(Button()->Caption());
        if (t == QAccessible::Accelerator) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(Button()->Caption());
            return mnemonic.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->Pressed();
        state.defaultButton = Button()->Default();
        return state;
    }

    QStringList actionNames() const override
    {
        if (!Button()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            Button()->KeyClick();
        else
            QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != pressAction())
            return QAccessibleWidget::keyBindingsForAction(name);
        const QKeySequence mnemonic = QKeySequence::mnemonic(Button()->Caption());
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
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        const double range = double(Bar()->Max()) - Bar()->Min();
        if (range <= 0)
            return QString::number(Bar()->Position());
        const int percent = int((Bar()->Position() - Bar()->Min()) * 100.0 / range);
        return QString::number(percent) + QStringLiteral(" %");
    }

    QVariant currentValue() const override { return Bar()->Position(); }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumValue() const override { return Bar()->Min(); }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* ControlFactory(const QString&, QObject* object)
{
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
    static const bool installed = [] {
        QAccessible::installFactory(ControlFactory);
        return true;
    }();
    (void)installed;
}
