// What a screen reader is told of the custom-drawn controls.
#include "controls/FSProgressBar.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"

#include <QAccessible>
#include <QtTest>

#include <memory>

// Each case builds a control without showing it, asks QAccessible for its interface and drives the
// control through that. Qt's accessibility cache owns the interfaces, so a case must not delete
// one, nor use one once its control is gone.
class TestControlAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The image button's own Enabled flag is its state; a press through the
    // screen reader clicks only an enabled button.
    void imageButtonIsAPushButton()
    {
        TImageButton button;
        button.setAccessibleName(QStringLiteral("Stop"));
        int clicks = 0;
        button.OnClick = [&](TObject*) { ++clicks; };
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Stop"));
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        // The whole list is compared, so a second action on this button would fail the case as
        // surely as a missing press.
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The click is queued by the press, so the count is polled while events run instead of
        // being read at once.
        QTRY_COMPARE(clicks, 1);

        button.SetEnabled(false);
        QVERIFY(iface->state().disabled);
        QVERIFY(actions->actionNames().isEmpty());
        actions->doAction(QAccessibleActionInterface::pressAction());
        button.Click();
        // Running the event loop gives a click queued by either route, doAction or Click(), the
        // chance to arrive. Without it a click on the disabled button would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 1);
        button.SetEnabled(true);
        QVERIFY(!iface->state().disabled);
    }

    void gradientButtonIsNamedByItsCaption()
    {
        TMyButtonEx button;
        // The ampersand marks the shortcut letter and must not reach the spoken name.
        button.SetCaption(QStringLiteral("&Import"));
        int clicks = 0;
        button.OnClick = [&](TObject*) { ++clicks; };
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Import"));
        QVERIFY(iface->state().focusable);
        QAccessibleActionInterface* actions = iface->actionInterface();
        // The button can take the focus, so the list may hold other actions besides the press;
        // only the press is looked for.
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()).size(), 1);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicks, 1);
        // The press leaves no pressed look behind.
        QVERIFY(!button.Pressed());

        button.SetEnabled(false);
        QVERIFY(iface->state().disabled);
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // A press that opens a modal window must not hold the screen reader's
    // call: the click runs after doAction has returned, and not at all for a
    // button that is gone by then.
    void pressReturnsBeforeTheClickRuns_data()
    {
        QTest::addColumn<bool>("gradient");
        QTest::newRow("image button") << false;
        QTest::newRow("gradient button") << true;
    }

    void pressReturnsBeforeTheClickRuns()
    {
        QFETCH(bool, gradient);
        int clicks = 0;
        // A failed QCOMPARE in here leaves only the lambda, so the caller still runs its own
        // comparisons of clicks.
        auto press = [&](bool deleteFirst) {
            std::unique_ptr<QWidget> button;
            if (gradient) {
                auto* b = new TMyButtonEx;
                b->OnClick = [&](TObject*) { ++clicks; };
                button.reset(b);
            } else {
                auto* b = new TImageButton;
                b->OnClick = [&](TObject*) { ++clicks; };
                button.reset(b);
            }
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button.get());
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // No events have run since doAction, so a count of 1 here would mean that the handler
            // ran inside the call.
            QCOMPARE(clicks, 0);
            if (deleteFirst)
                button.reset();
            QCoreApplication::processEvents();
        };
        press(false);
        QCOMPARE(clicks, 1);
        clicks = 0;
        // The button is destroyed while its click is still waiting, so processEvents must find
        // nothing to run and clicks stays 0.
        press(true);
        QCOMPARE(clicks, 0);
    }

    void progressBarReadsItsValue()
    {
        TFSProgressBar bar;
        bar.setAccessibleName(QStringLiteral("progress"));
        bar.SetPosition(42);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
        QCOMPARE(iface->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = iface->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 42);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("42 %"));
        // The position stays at 42 while the range doubles, so the text becomes 42 of 200, which
        // is 21 %.
        bar.SetMax(200);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("21 %"));
    }
};

// The macro supplies main() with the application object that widgets need.
QTEST_MAIN(TestControlAccessible)
#include "tst_controlaccessible.moc"
