/*
 * Moves a simulated mouse over a small window and checks which hint is found, when it appears and
 * goes, and how it is painted. Each case builds its own THintFixture, but they share the one
 * THintManager, so init sets its state back before every case. The timing cases read the pending
 * pause straight after an event and then let the event loop run until the hint shows. Others call
 * FindHint or ActivateHint directly and so need no waiting.
 */
#include "platform/hints.h"

#include <QMouseEvent>
#include <QToolTip>
#include <QtTest>

// A window with two neighbouring buttons that show hints, one without, and a
// list-like control whose rows of 20 pixels have their own hints.
class THintFixture
{
public:
    THintFixture()
    {
        Window.resize(400, 300);
        A.setGeometry(0, 0, 100, 50);
        B.setGeometry(100, 0, 100, 50);
        Plain.setGeometry(200, 0, 100, 50);
        Rows.setGeometry(0, 100, 200, 100);
        SetControlHint(&A, QStringLiteral("add video files"));
        SetControlHint(&B, QStringLiteral("start converting"));
        SetControlShowHint(&A, true);
        SetControlShowHint(&B, true);
        // Rows has no hint text of its own; its text comes from the provider set below.
        SetControlShowHint(&Rows, true);
        SetHintProvider(&Rows, [](const QPoint& pos, QString& hint, QRect& cursorRect) {
            if (pos.y() >= 60)
                return false; // below the last row
            // Integer division gives the row: y = 45 is row 2, whose rectangle covers y 40 to 59.
            // The provider has rows 0 to 2, as y from 60 on is refused above.
            const int row = pos.y() / 20;
            hint = QStringLiteral("row %1").arg(row);
            // The hint holds while the mouse stays in this rectangle; leaving it counts as a move
            // to another hint, even within the same control.
            cursorRect = QRect(0, row * 20, 200, 20);
            return true;
        });
        Window.show();
    }

    // The event goes straight to the widget and is handled before the call returns, so the manager
    // can be checked on the next line. The real cursor does not move.
    static void Move(QWidget* widget, const QPoint& local)
    {
        QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Window must stay the first member. Members are destroyed in reverse order, so the children
    // detach from it first; otherwise Window would try to delete them as its own heap objects.
    QWidget Window;
    QWidget A{&Window};
    QWidget B{&Window};
    QWidget Plain{&Window};
    QWidget Rows{&Window};
};

class TestHints : public QObject
{
    Q_OBJECT

private:
    THintManager* Hints = nullptr;

private Q_SLOTS:
    void init()
    {
        Hints = THintManager::Instance();
        Hints->CancelHint();
        // Must come before the toggle below, which makes a new hint window. A factory left by an
        // earlier case holds a reference to that case's local counter, which no longer exists. The
        // same goes for OnShowHint, whose handler refers to a local list.
        Hints->SetHintWindowClass(nullptr);
        Hints->SetShowHint(false);
        Hints->SetShowHint(true);
        Hints->OnShowHint = nullptr;
        // The two show pauses differ so that a case can tell which one was chosen, and the hide
        // pause is long enough not to end a hint in the middle of a case.
        Hints->HintPause = 60;
        Hints->HintShortPause = 10;
        Hints->HintHidePause = 5000;
    }

    void find_hint()
    {
        THintFixture f;
        auto* child = new QWidget(&f.A);
        child->setGeometry(10, 10, 20, 20);
        std::optional<TFoundHint> found = FindHint(child, QPoint(5, 5));
        QVERIFY(found);
        QCOMPARE(found->Control, &f.A); // a child without a hint shows its parent's
        QCOMPARE(found->Text, QStringLiteral("add video files"));
        // The rectangle is the parent's too, not the child's 20 by 20, so moving off the child
        // within A keeps the hint.
        QCOMPARE(found->CursorRect, f.A.rect());

        QVERIFY(!FindHint(&f.Plain, QPoint(5, 5)));
        SetControlHint(&f.Plain, QStringLiteral("no show"));
        QVERIFY(!FindHint(&f.Plain, QPoint(5, 5))); // ShowHint is off unless set

        SetControlShowHint(&f.Window, true);
        QVERIFY(FindHint(&f.Plain, QPoint(5, 5))); // inherited from the window
        // A value set on the control itself wins over the one inherited from the window.
        SetControlShowHint(&f.Plain, false);
        QVERIFY(!FindHint(&f.Plain, QPoint(5, 5)));

        found = FindHint(&f.Rows, QPoint(30, 45));
        QVERIFY(found);
        QCOMPARE(found->Text, QStringLiteral("row 2"));
        QCOMPARE(found->CursorRect, QRect(0, 40, 200, 20));
        SetControlHint(&f.Window, QStringLiteral("window"));
        // y = 80 is below the last row. The window has both a text and ShowHint by now, so this
        // fails if the search climbs on after the provider's refusal.
        QVERIFY(!FindHint(&f.Rows, QPoint(30, 80))); // the provider's "no hint" is final
        // Without a provider Rows is an ordinary control with no text, and the search climbs to
        // the window again.
        SetHintProvider(&f.Rows, nullptr);
        QCOMPARE(FindHint(&f.Rows, QPoint(30, 80))->Text, QStringLiteral("window"));
    }

    void timing()
    {
        THintFixture f;
        THintFixture::Move(&f.A, QPoint(10, 10));
        QCOMPARE(Hints->PendingShowPause(), Hints->HintPause);
        QVERIFY(!Hints->HintVisible());
        QTRY_VERIFY(Hints->HintVisible());
        QCOMPARE(Hints->HintWindow()->Caption(), QStringLiteral("add video files"));
        QCOMPARE(Hints->PendingHidePause(), Hints->HintHidePause);

        // Moving inside the control keeps the hint.
        THintFixture::Move(&f.A, QPoint(60, 30));
        QVERIFY(Hints->HintVisible());
        // -1 means that no hint is waiting to be shown.
        QCOMPARE(Hints->PendingShowPause(), -1);

        // The neighbour's hint follows after the short pause.
        THintFixture::Move(&f.B, QPoint(5, 10));
        QVERIFY(!Hints->HintVisible());
        // The short pause applies because a hint was visible when the mouse left A.
        QCOMPARE(Hints->PendingShowPause(), Hints->HintShortPause);
        QTRY_COMPARE(Hints->HintWindow()->Caption(), QStringLiteral("start converting"));
        QTRY_VERIFY(Hints->HintVisible());

        // A click ends it; the next hint waits the full pause again.
        QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(5, 10), f.B.mapToGlobal(QPointF(5, 10)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.B, &press);
        QVERIFY(!Hints->HintVisible());
        THintFixture::Move(&f.A, QPoint(10, 10));
        QCOMPARE(Hints->PendingShowPause(), Hints->HintPause);
    }

    void hide_pause_and_no_reshow_in_place()
    {
        Hints->HintHidePause = 30;
        THintFixture f;
        // ActivateHint shows the hint without a show pause, so only the 30 ms hide pause is waited
        // for here.
        QVERIFY(Hints->ActivateHint(&f.A, QPoint(10, 10)));
        QTRY_VERIFY(!Hints->HintVisible());
        THintFixture::Move(&f.A, QPoint(20, 20));
        // The mouse has not left A since its hint timed out, so no new one may be scheduled.
        QCOMPARE(Hints->PendingShowPause(), -1);
    }

    void rows_of_a_list()
    {
        THintFixture f;
        QVERIFY(Hints->ActivateHint(&f.Rows, QPoint(30, 5)));
        QCOMPARE(Hints->HintWindow()->Caption(), QStringLiteral("row 0"));
        THintFixture::Move(&f.Rows, QPoint(100, 15)); // same row
        QVERIFY(Hints->HintVisible());
        // y = 25 lies outside row 0's rectangle (y 0 to 19), so the old hint goes at once.
        THintFixture::Move(&f.Rows, QPoint(100, 25)); // next row
        QVERIFY(!Hints->HintVisible());
        QCOMPARE(Hints->PendingShowPause(), Hints->HintShortPause);
        QTRY_COMPARE(Hints->HintWindow()->Caption(), QStringLiteral("row 1"));
        QVERIFY(Hints->HintVisible());
    }

    void show_hint_event_changes_or_stops()
    {
        THintFixture f;
        QList<QWidget*> asked;
        Hints->OnShowHint = [&](TObject* sender, QString& text, bool& canShow, THintInfo& info) {
            QCOMPARE(sender, static_cast<TObject*>(Hints));
            asked.append(info.HintControl);
            QCOMPARE(info.CursorPos, QPoint(7, 8));
            QCOMPARE(info.HideTimeout, Hints->HintHidePause);
            // The veto is decided before the text is changed; after toUpper the comparison would
            // never match.
            canShow = text != QStringLiteral("add video files");
            text = text.toUpper();
        };
        QVERIFY(!Hints->ActivateHint(&f.A, QPoint(7, 8)));
        QVERIFY(Hints->ActivateHint(&f.B, QPoint(7, 8)));
        QCOMPARE(Hints->HintWindow()->Caption(), QStringLiteral("START CONVERTING"));
        // The handler is asked for A as well, though its hint was refused.
        QCOMPARE(asked, (QList<QWidget*>{&f.A, &f.B}));
    }

    void hint_window_class_and_show_hint_toggle()
    {
        int made = 0;
        Hints->SetHintWindowClass([&] {
            ++made;
            return new THintWindow;
        });
        // Setting a factory makes no window by itself; the next switch from off to on does.
        QCOMPARE(made, 0);
        Hints->SetShowHint(false);
        QVERIFY(!Hints->HintWindow());
        Hints->SetShowHint(true);
        QCOMPARE(made, 1);
        THintFixture f;
        Hints->SetShowHint(false);
        QVERIFY(!Hints->ActivateHint(&f.A, QPoint(1, 1)));
        Hints->SetShowHint(true);
        QVERIFY(Hints->ActivateHint(&f.A, QPoint(1, 1)));
        // One window for each switch to on: the ActivateHint call reuses the second one.
        QCOMPARE(made, 2);
    }

    void toolkit_tool_tips_are_swallowed()
    {
        THintFixture f;
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.A.mapToGlobal(QPoint(5, 5)));
        // A true result means that the event was handled, so the toolkit does not go on to show a
        // tip of its own.
        QVERIFY(QApplication::sendEvent(&f.A, &help));
        QVERIFY(!QToolTip::isVisible());
    }

    void plain_window_paints_wrapped_text()
    {
        THintWindow window;
        const TRect one = window.CalcHintRect(1000, QStringLiteral("a & b"));
        // The first argument limits the width: 1000 leaves the short text on one line, while 40
        // forces this one onto several.
        const TRect wrapped = window.CalcHintRect(40, QStringLiteral("several words that wrap"));
        QVERIFY(wrapped.Height() > one.Height());
        window.ActivateHint(Rect(10, 10, 10 + one.Width(), 10 + one.Height()), QStringLiteral("a & b"));
        QCOMPARE(window.Caption(), QStringLiteral("a & b"));
        const QImage image = window.Render();
        // The corner pixel has the frame colour and the next one inwards the background, so the
        // frame is one pixel thick there.
        QCOMPARE(FromQColor(image.pixelColor(0, 0)), ColorToRGB(clWindowFrame));
        QCOMPARE(FromQColor(image.pixelColor(1, 1)), ColorToRGB(clInfoBk));
    }
};

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
