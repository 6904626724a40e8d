/*
 * Checks the hint balloon from outside: where it stands around the cursor, how wide it grows for a
 * text, which pixels it paints and how long it lives. A fresh component with a known font is built
 * before every test, and Show() then puts a text through the one hint window that THintManager
 * hands out. Geometry is compared with numbers worked out from the cursor, a made-up screen and
 * the measured text, and painting is read back from a rendered image. Because manager and window
 * are shared, tests that destroy the component look at what is left behind in them.
 */
#include "controls/MyFlatHintUnit.h"

#include "platform/fonts.h"

#include "support/pixels.h"

#include <QtTest>

#include <memory>

namespace {

// The halves meet at x = 500 and y = 400. A QRect of width 1000 ends at column 999, so x = 1000 is
// already off this screen; one quadrant row relies on that.
const QRect Screen(0, 0, 1000, 800);

// Measures with the same canvas class the tests paint on. The 1 by 1 image is just something to
// attach the canvas to; nothing is drawn, so its size does not matter.
int TextWidth(const TFont& font, const QString& text)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = font;
    return canvas.TextWidth(text);
}

} // namespace

class TestMyFlatHint : public QObject
{
    Q_OBJECT

private:
    // Parent of the component under test. Resetting it destroys the component too, after which
    // Hint points at nothing until the next init().
    std::unique_ptr<QObject> Form;
    TMyFlatHint* Hint = nullptr;

    // Shows text as the machinery does, the cursor at cursor.
    TMyFlatHintWindow& Show(const QString& text, const QPoint& cursor, TBiDiMode bidi = bdLeftToRight)
    {
        // The seam has to exist before ActivateHint runs and stay until it returns, since
        // placement depends on this cursor and screen rather than the real ones. As a local it
        // ends with this function.
        THintScreenSeam seam(cursor, Screen);
        // The window is the manager's own; callers get a reference and must not delete it.
        // without_a_component_no_balloon still uses that reference after the component is gone.
        auto* window = dynamic_cast<TMyFlatHintWindow*>(THintManager::Instance()->HintWindow());
        Q_ASSERT(window);
        // Set on every call, so that a right-to-left mode from an earlier test cannot linger if
        // the manager hands back the same window.
        window->SetBiDiMode(bidi);
        // The rectangle starts 20 below the cursor: for (100, 100) it is (100, 120) to (150, 140).
        // The corners expected in quadrants_data are offsets from the cursor, so they do not
        // follow from this rectangle.
        window->ActivateHint(Rect(cursor.x(), cursor.y() + 20, cursor.x() + 50, cursor.y() + 40), text);
        return *window;
    }

private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutes(); }

    // Qt Test runs this before every test function and again before every data row, so colours or
    // handlers set on Hint by one row do not reach the next.
    void init()
    {
        Form = std::make_unique<QObject>();
        Hint = new TMyFlatHint(Form.get());
        TFont font;
        font.Name = QStringLiteral("Trebuchet MS");
        font.Height = 16;
        Hint->SetFont(font);
    }

    // Also runs after tests that have already reset Form; resetting an empty pointer does nothing.
    void cleanup() { Form.reset(); }

    void construction()
    {
        // A second component without a parent, living beside the one from init(). It is left
        // untouched before the defaults are read, so the font set in init() plays no part.
        TMyFlatHint hint(nullptr);
        QCOMPARE(hint.ColorBackground(), TColor(0xFFFFFF));
        QCOMPARE(hint.ColorBorder(), TColor(0x000000));
        QCOMPARE(hint.ColorArrowBackground(), TColor(0x53D2FF));
        QCOMPARE(hint.ColorArrow(), TColor(0x000000));
        QCOMPARE(hint.MaxHintWidth(), 200);
        QCOMPARE(hint.BidiMode(), bdLeftToRight);
        // Writes through the indexed setter and reads through the named getter, which shows that
        // both reach the same colour.
        hint.SetColor(TMyFlatHint::ciArrow, clRed);
        QCOMPARE(hint.ColorArrow(), clRed);

        // The pauses are read from the manager, not from the component: they apply to the whole
        // program.
        THintManager* hints = THintManager::Instance();
        QCOMPARE(hints->HintShortPause, 25);
        QCOMPARE(hints->HintPause, 500);
        QCOMPARE(hints->HintHidePause, 5000);
        QVERIFY(dynamic_cast<TMyFlatHintWindow*>(hints->HintWindow()));
    }

    void show_hint_event_is_passed_on()
    {
        int calls = 0;
        Hint->OnShowHint = [&](TObject*, QString& text, bool&, THintInfo&) {
            ++calls;
            text = QStringLiteral("changed");
        };
        QString text = QStringLiteral("x");
        bool canShow = true;
        THintInfo info;
        // Calls the manager's event directly, as if a hint were about to appear. The text goes by
        // reference, so the handler's replacement must arrive back in this local.
        THintManager::Instance()->OnShowHint(nullptr, text, canShow, info);
        QCOMPARE(calls, 1);
        QCOMPARE(text, QStringLiteral("changed"));
        // Once the component is gone its handler is not called any more.
        Form.reset();
        // The manager outlives the component, so its event must still be callable here; the count
        // staying at 1 proves the lambda was not reached again.
        THintManager::Instance()->OnShowHint(nullptr, text, canShow, info);
        QCOMPARE(calls, 1);
    }

    void quadrants_data()
    {
        QTest::addColumn<QPoint>("cursor");
        // Read from the rows below: 0 puts the balloon left of and below the cursor, 1 right and
        // below, 2 left and above, 3 right and above.
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPoint>("corner"); // the balloon's corner nearest the cursor
        // The gap is 12 in this quadrant and 5 in the other three, in both axes: 100 + 12 = 112
        // here, but 900 - 5 = 895 in the next row.
        QTest::newRow("top-left: 12 right and below") << QPoint(100, 100) << 1 << QPoint(112, 112);
        QTest::newRow("top-right") << QPoint(900, 100) << 0 << QPoint(895, 105);
        QTest::newRow("bottom-left") << QPoint(100, 700) << 3 << QPoint(105, 695);
        QTest::newRow("bottom-right: 5 left and above") << QPoint(900, 700) << 2 << QPoint(895, 695);
        QTest::newRow("middle column counts as right") << QPoint(500, 100) << 0 << QPoint(495, 105);
        QTest::newRow("middle row counts as bottom") << QPoint(100, 400) << 3 << QPoint(105, 395);
        // The cursor is in the upper half, yet the balloon goes above it: when no quadrant
        // contains the point, direction 2 is the fallback, giving 1000 - 5 and 100 - 5.
        QTest::newRow("screen's right edge is outside every quadrant") << QPoint(1000, 100) << 2 << QPoint(995, 95);
    }

    void quadrants()
    {
        QFETCH(QPoint, cursor);
        QFETCH(int, direction);
        QFETCH(QPoint, corner);
        TMyFlatHintWindow& window = Show(QStringLiteral("add video files"), cursor);
        QVERIFY(window.isVisible());
        QCOMPARE(window.Direction(), direction);
        const QRect g = window.geometry();
        // Left plus width is used because QRect::right() is one less. Directions 0 and 2 have the
        // cursor on their right, 2 and 3 have it below, so those edges are the near ones.
        const QPoint nearest(direction == 0 || direction == 2 ? g.left() + g.width() : g.left(),
            direction == 2 || direction == 3 ? g.top() + g.height() : g.top());
        QCOMPARE(nearest, corner);
        // The 22 is what surrounds the text: 15 columns for the left border and arrow box, a
        // margin of 3 on either side of the text and 1 for the right border.
        QCOMPARE(g.width(), TextWidth(Hint->Font(), QStringLiteral("add video files")) + 22);
    }

    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short") << QStringLiteral("online support") << false;
        QTest::newRow("long wraps at words") << QStringLiteral("a hint that is much longer than the widest balloon allows") << true;
        // The width check in wrapping() uses the raw text, so dropping an ampersand or turning it
        // into an underline would make the balloon too narrow and fail this row.
        QTest::newRow("ampersand shown unchanged") << QStringLiteral("load && save & go") << false;
        QTest::newRow("line feeds") << QStringLiteral("file\nformat\npath") << true;
    }

    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        TMyFlatHintWindow& window = Show(text, QPoint(100, 100));
        QFontMetrics fm(Hint->Font().ToQFont());
        // Six pixels of the height are not text. With a line height of 18, one line gives (24 - 6)
        // / 18 = 1 and two give (42 - 6) / 18 = 2.
        const int lines = (window.height() - 6) / fm.height();
        QCOMPARE(lines > 1, wraps);
        // The limit holds for the whole balloon, so at the default of 200 the text itself gets
        // 178.
        QVERIFY(window.width() <= Hint->MaxHintWidth());
        if (!wraps)
            QCOMPARE(window.width(), fm.horizontalAdvance(text) + 22);
        QCOMPARE(window.Caption(), text);
    }

    void single_long_word_widens_the_balloon()
    {
        const QString word = QStringLiteral("C:/very/long/folder/name/without/any/blank/at/all/clip.avi");
        TMyFlatHintWindow& window = Show(word, QPoint(100, 100));
        // Wrapping happens at blanks, and this text has none, so the width follows the word and
        // the limit gives way instead of the word being cut.
        QCOMPARE(window.width(), TextWidth(Hint->Font(), word) + 22);
        QVERIFY(window.width() > Hint->MaxHintWidth());
    }

    void paint_areas_and_arrow()
    {
        Hint->SetColorArrow(clRed);
        Hint->SetColorArrowBackground(clYellow);
        Hint->SetColorBackground(clWhite);
        Hint->SetColorBorder(clBlue);
        // Direction 1: arrow box on the left, tip at (3, 3), pointing up-left.
        TMyFlatHintWindow& window = Show(QStringLiteral("add video files"), QPoint(100, 100));
        QImage image = window.Render();
        // Taken once and used for the second balloon as well; same text and font make the same
        // size.
        const int w = image.width(), h = image.height();
        QCOMPARE(At(image, 0, 0), clBlue);
        QCOMPARE(At(image, w - 1, h - 1), clBlue);
        // Column 14 is the last of the arrow box and 15 the first of the text area; row h - 2 is
        // the lowest one inside the border.
        QCOMPARE(At(image, 14, h - 2), clYellow);
        QCOMPARE(At(image, 15, h - 2), clWhite);
        QCOMPARE(window.ArrowTip(), QPoint(3, 3));
        // Ends and edges of the arrow. The yellow points further down lie just past them: (3, 9)
        // is red but (3, 10) is not, (9, 3) is red but (10, 3) is not.
        for (const QPoint& p : {QPoint(3, 3), QPoint(3, 9), QPoint(4, 9), QPoint(4, 3), QPoint(9, 3), QPoint(9, 4), QPoint(5, 4),
                 QPoint(5, 7), QPoint(8, 10), QPoint(9, 10), QPoint(10, 9)})
            QVERIFY2(At(image, p.x(), p.y()) == clRed, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint& p : {QPoint(10, 3), QPoint(2, 2), QPoint(3, 10), QPoint(11, 11), QPoint(10, 4)})
            QVERIFY2(At(image, p.x(), p.y()) == clYellow, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));

        // Direction 2: box on the right, the same arrow mirrored both ways.
        TMyFlatHintWindow& other = Show(QStringLiteral("add video files"), QPoint(900, 700));
        image = other.Render();
        // Mirroring turns column x into w - 1 - x, so the box edge at 14 and 15 moves to w - 15
        // and w - 16, and the tip at 3 moves to w - 4.
        QCOMPARE(At(image, w - 15, 1), clYellow);
        QCOMPARE(At(image, w - 16, 1), clWhite);
        const QPoint tip(w - 4, h - 4);
        QCOMPARE(other.ArrowTip(), tip);
        // Distances from the tip, subtracted here because the arrow points the other way: (5, 7)
        // is the point (8, 10) of the first balloon.
        for (const QPoint& d : {QPoint(0, 0), QPoint(0, 6), QPoint(6, 0), QPoint(5, 7)})
            QCOMPARE(At(image, tip.x() - d.x(), tip.y() - d.y()), clRed);
        QCOMPARE(At(image, tip.x() - 7, tip.y()), clYellow);
    }

    void text_alignment_follows_bidi_mode_data()
    {
        QTest::addColumn<int>("bidi");
        QTest::newRow("left to right") << int(bdLeftToRight);
        QTest::newRow("right to left") << int(bdRightToLeft);
    }

    void text_alignment_follows_bidi_mode()
    {
        QFETCH(int, bidi);
        Hint->SetColorArrowBackground(clYellow);
        TFont font = Hint->Font();
        font.Color = clRed;
        Hint->SetFont(font);
        // Two lines of unequal length: the short one shows the alignment.
        TMyFlatHintWindow& window
            = Show(QStringLiteral("a very long first line of text\nxx"), QPoint(100, 100), static_cast<TBiDiMode>(bidi));
        const QImage image = window.Render();
        QFontMetrics fm(font.ToQFont());
        // Rows of the second line, taking the text to start 2 below the top. With a line height of
        // 18 that is 20 up to, not including, 38.
        const int y0 = 2 + fm.height(), y1 = y0 + fm.height();
        // Start values for an empty search: the first match replaces both, and right stays -1 if
        // no red pixel is found.
        int left = image.width(), right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 15; x < image.width() - 1; ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100) {
                    // The scan starts at column 15, past the arrow box. On a white ground the
                    // edges of red letters keep full red but gain green, so the green limit picks
                    // the well-covered pixels.
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right >= 0);
        // Right-to-left text must end near the right border, at most 3 short of the margin;
        // otherwise it must start within 2 of the left margin, that is by column 20.
        if (bidi == bdRightToLeft)
            QVERIFY(right >= image.width() - 1 - 3 - 3);
        else
            QVERIFY(left <= 15 + 3 + 2);
    }

    void without_a_component_no_balloon()
    {
        TMyFlatHintWindow& window = Show(QStringLiteral("add video files"), QPoint(100, 100));
        QVERIFY(window.isVisible());
        Form.reset();
        QVERIFY(!TMyFlatHint::Find());
        QVERIFY(!window.isVisible()); // the shown balloon went with its component
        // Show() still finds the window through the manager, but with no component to take
        // settings from the activation must leave it hidden.
        Show(QStringLiteral("add video files"), QPoint(100, 100));
        QVERIFY(!window.isVisible());
    }

    void first_component_counts()
    {
        QObject otherForm;
        // Owned by otherForm and so destroyed at the end of this function. It was created after
        // Hint, which is why Find() must prefer Hint until Form goes.
        auto* second = new TMyFlatHint(&otherForm);
        QCOMPARE(TMyFlatHint::Find(), Hint);
        Form.reset();
        QCOMPARE(TMyFlatHint::Find(), second);
    }
};

QTEST_MAIN(TestMyFlatHint)
#include "tst_myflathint.moc"
