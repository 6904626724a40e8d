/*
 * Checks TMyButtonEx in two ways. Drawing tests render a button, or call its static helpers on
 * small images, and look at pixels or at the bounds of one colour. Input tests send mouse and key
 * events or call Click() and DialogChar(), then count OnClick calls and read Pressed(). Hex
 * colours are in 0xBBGGRR order, so 0xF1E2D5 has red 213, green 226 and blue 241.
 */
#include "controls/MyButtonEx.h"

#include "support/pixels.h"
#include <QLineEdit>

#include <QtTest>

namespace {

// The colour is a parameter so that a test can give the caption one that the face does not use and
// then find it by that colour.
TFont CaptionFont(TColor color)
{
    TFont f;
    f.Name = QStringLiteral("Liberation Sans");
    f.Height = 12;
    f.Bold = true;
    f.Color = color;
    return f;
}

} // namespace

class TestMyButtonEx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        TMyButtonEx b;
        QCOMPARE(b.size(), QSize(75, 25));
        QCOMPARE(b.DefaultColorFrom(), TColor(0xEEEEEE));
        QCOMPARE(b.DefaultColorTo(), TColor(0xE4E4E4));
        QCOMPARE(b.ClickColorFrom(), TColor(0xE4E4E4));
        QCOMPARE(b.ClickColorTo(), TColor(0xEEEEEE));
        QCOMPARE(b.OverColorFrom(), TColor(0));
        QCOMPARE(b.BorderColor(), TColor(0xC5C5C5));
        QVERIFY(!b.Default() && !b.DrawFocus() && !b.Pressed() && b.Glyph().isNull());
        // Masking with TabFocus accepts policies that add click or wheel focus to it.
        QCOMPARE(b.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }

    void gradientRows_data()
    {
        // Colours travel through the table as uint, a built-in metatype, and are cast to TColor
        // for the comparison.
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<int>("row");
        QTest::addColumn<uint>("color");
        // 4 rows from (0,0,0) to (10,20,30): 2.5 per row in red and blue.
        QTest::newRow("rows 0 and 1 stay white") << uint(RGB(0, 0, 0)) << uint(RGB(10, 20, 30)) << 1 << uint(RGB(255, 255, 255));
        // Row n holds from + n * (to - from) / 4, here 2 * 2.5 = 5, 2 * 5 = 10 and 2 * 7.5 = 15.
        QTest::newRow("row 2 is top + 2 steps") << uint(RGB(0, 0, 0)) << uint(RGB(10, 20, 30)) << 2 << uint(RGB(5, 10, 15));
        // Halves go to the even neighbour. Rounding them up would also give 8 for 7.5, but 23 for
        // 22.5, so the blue channel tells the two apart.
        QTest::newRow("row 3: 7.5 -> 8, 22.5 -> 22") << uint(RGB(0, 0, 0)) << uint(RGB(10, 20, 30)) << 3 << uint(RGB(8, 15, 22));
        QTest::newRow("equal colours fill row 0") << uint(RGB(9, 9, 9)) << uint(RGB(9, 9, 9)) << 0 << uint(RGB(9, 9, 9));
    }

    void gradientRows()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        QFETCH(int, row);
        QFETCH(uint, color);
        // Six columns leave 0 to 3 for the gradient and 4 and 5 for the edge it skips. The white
        // start makes unwritten pixels visible.
        QImage bitmap(6, 4, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        TMyButtonEx::GradientFill(bitmap, from, to);
        QCOMPARE(At(bitmap, 0, row), TColor(color));
        QCOMPARE(At(bitmap, 3, row), TColor(color));
        // The two right-most columns are written only by a flat fill.
        QCOMPARE(At(bitmap, 4, row), from == to ? TColor(color) : TColor(0xFFFFFF));
        QCOMPARE(At(bitmap, 5, 3), from == to ? TColor(color) : TColor(0xFFFFFF));
    }

    // The window's colours on a 121 x 41 button: the face shows the
    // gradient, the second row and the column left of the border stay white
    // and the border is drawn over the outermost ones.
    void windowFace()
    {
        TMyButtonEx b;
        b.resize(121, 41);
        b.SetDefaultColorFrom(0xF1E2D5);
        b.SetDefaultColorTo(0xF1D8C1);
        b.SetBorderColor(0xDBBF9E);
        const QImage image = Render(b);
        QCOMPARE(At(image, 60, 1), TColor(0xFFFFFF));
        QCOMPARE(At(image, 119, 20), TColor(0xFFFFFF));
        QCOMPARE(At(image, 60, 0), TColor(0xDBBF9E));
        QCOMPARE(At(image, 120, 20), TColor(0xDBBF9E));
        QCOMPARE(At(image, 0, 20), TColor(0xDBBF9E));
        // Row 20: 213 - 20 * 20/41 = 203.24, 226 - 10 * 20/41 = 221.12.
        QCOMPARE(At(image, 60, 20), RGB(203, 221, 241));
        // Row 39 is the last above the bottom border: 213 - 20 * 39/41 = 193.98 and 226 - 10 *
        // 39/41 = 216.49. Blue is 241 at both ends.
        QCOMPARE(At(image, 60, 39), RGB(194, 216, 241));

        // Equal ends select the flat fill, which also covers the second row and the column that
        // the gradient left white.
        b.SetDefaultColorTo(0xF1E2D5);
        const QImage flat = Render(b);
        QCOMPARE(At(flat, 60, 1), TColor(0xF1E2D5));
        QCOMPARE(At(flat, 119, 20), TColor(0xF1E2D5));
    }

    void region()
    {
        // The shape is not symmetric: the top left corner loses three pixels, while the bottom
        // right one keeps even its last pixel, (74, 24). An evenly rounded rectangle would fail.
        const QRegion r = TMyButtonEx::ButtonRegion(75, 25);
        QVERIFY(!r.contains(QPoint(0, 0)) && !r.contains(QPoint(1, 0)) && !r.contains(QPoint(0, 1)));
        QVERIFY(r.contains(QPoint(2, 0)) && r.contains(QPoint(1, 1)) && r.contains(QPoint(0, 2)));
        QVERIFY(r.contains(QPoint(74, 24)) && r.contains(QPoint(37, 12)));
        QVERIFY(!r.contains(QPoint(74, 0)));
        TMyButtonEx b;
        b.resize(121, 41);
        // Qt holds back the resize event of a widget that is not shown, so the button is rendered
        // before its mask is read.
        Render(b);
        QCOMPARE(b.mask(), TMyButtonEx::ButtonRegion(121, 41));
    }

    // Pressed: a glyph and the caption both move by (2, 2); without a glyph
    // the caption moves down only.
    void pressedShift_data()
    {
        QTest::addColumn<bool>("glyph");
        QTest::newRow("caption only") << false;
        QTest::newRow("glyph and caption") << true;
    }

    void pressedShift()
    {
        QFETCH(bool, glyph);
        TMyButtonEx b;
        b.resize(121, 41);
        // Normal and pressed faces are both plain white, so the two images differ in the position
        // of glyph and caption and not in the background.
        b.SetDefaultColorFrom(clWhite);
        b.SetDefaultColorTo(clWhite);
        b.SetClickColorFrom(clWhite);
        b.SetClickColorTo(clWhite);
        b.SetFont(CaptionFont(clRed));
        b.SetCaption(QStringLiteral("Import"));
        QImage g(10, 12, QImage::Format_ARGB32);
        g.fill(Qt::blue);
        if (glyph)
            b.SetGlyph(g);

        const QImage normal = Render(b);
        // Click() leaves the button pressed, unlike a mouse click, whose release clears the state.
        // That gives a pressed picture without a window or events.
        b.Click();
        QVERIFY(b.Pressed());
        const QImage pressed = Render(b);

        const QRect textNormal = Find(normal, RGB(255, 0, 0));
        const QRect textPressed = Find(pressed, RGB(255, 0, 0));
        QVERIFY(!textNormal.isEmpty());
        const QPoint shift = glyph ? QPoint(2, 2) : QPoint(0, 2);
        QCOMPARE(textPressed.topLeft() - textNormal.topLeft(), shift);
        if (glyph) {
            QImage probe(1, 1, QImage::Format_RGB32);
            TCanvas c(&probe);
            c.Font = CaptionFont(clRed);
            // Glyph, a gap of 3 and caption are centred as one block. With a caption 40 wide, x =
            // (121 - 10 - 40 - 3) / 2 = 34 and the text starts at 34 + 10 + 3 = 47 or later.
            // Vertically the glyph is centred alone, at 29 / 2 = 14 in whole pixels.
            const int x = (121 - 10 - c.TextWidth(QStringLiteral("Import")) - 3) / 2;
            QCOMPARE(Find(normal, RGB(0, 0, 255)), QRect(x, (41 - 12) / 2, 10, 12));
            QCOMPARE(Find(pressed, RGB(0, 0, 255)), QRect(x + 2, (41 - 12) / 2 + 2, 10, 12));
            QVERIFY(textNormal.left() >= x + 10 + 3);
        }
    }

    void disabledLook()
    {
        TMyButtonEx b;
        b.resize(121, 41);
        b.SetFont(CaptionFont(clRed));
        b.SetCaption(QStringLiteral("Export"));
        b.SetEnabled(false);
        const QImage image = Render(b);
        QVERIFY(Find(image, RGB(255, 0, 0)).isEmpty());
        // The font's red must be gone altogether and the grey present, so the disabled caption
        // ignores the font's colour.
        QVERIFY(!Find(image, RGB(192, 192, 192)).isEmpty());
    }

    void fadedGlyph_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("faded");
        // The expected values fit alpha * 51 / 256, rounded: 255 gives 50.8, so 51, and 100 gives
        // 19.9, so 20.
        QTest::newRow("opaque") << 255 << 51;
        QTest::newRow("128: 25.5 -> 26") << 128 << 26;
        QTest::newRow("100: 19.9 -> 20") << 100 << 20;
        QTest::newRow("2: 0.398 -> 0") << 2 << 0;
        QTest::newRow("transparent") << 0 << 0;
    }

    void fadedGlyph()
    {
        QFETCH(int, alpha);
        QImage g(2, 2, QImage::Format_ARGB32);
        g.fill(QColor(10, 20, 30, alpha));
        const QImage faded = TMyButtonEx::FadedGlyph(g);
        QTEST(qAlpha(faded.pixel(1, 1)), "faded");
    }

    void fadedPaletteGlyph()
    {
        QImage g(2, 2, QImage::Format_Indexed8);
        g.setColorTable({qRgb(1, 2, 3)});
        g.fill(0);
        // A palette image with an opaque colour is expected to end at 50, one less than the 51 of
        // an opaque ARGB image, so the two formats must not be merged without changing a test.
        QCOMPARE(qAlpha(TMyButtonEx::FadedGlyph(g).pixel(0, 0)), 50);
    }

    void mouse()
    {
        QWidget window;
        window.resize(200, 100);
        // The window owns the button and deletes it; the handler refers to locals of this test,
        // which outlive the last event sent here.
        auto* b = new TMyButtonEx(&window);
        b->setGeometry(10, 10, 121, 41);
        int clicks = 0;
        TObject* sender = nullptr;
        b->OnClick = [&](TObject* s) {
            ++clicks;
            sender = s;
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The right button neither presses nor clicks.
        QTest::mousePress(b, Qt::RightButton, {}, QPoint(20, 20));
        QVERIFY(!b->Pressed());
        QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(clicks, 0);

        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks, 1);
        QCOMPARE(sender, static_cast<TObject*>(b));
        QVERIFY(!b->Pressed());

        // Leaving while held drops the press; the release then does nothing,
        // even back over the button.
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(b->Pressed());
        // Positions are relative to the button, so column 150 is beyond its 121 columns yet still
        // inside the window, at 10 + 150 = 160.
        QTest::mouseMove(b, QPoint(150, 20));
        // The leave event may arrive only through the event loop, so the state is polled rather
        // than read once.
        QTRY_VERIFY(!b->Pressed());
        QTest::mouseMove(b, QPoint(20, 20));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks, 1);

        b->SetEnabled(false);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks, 1);
    }

    void clickAndEnabled()
    {
        TMyButtonEx b;
        int clicks = 0;
        b.OnClick = [&](TObject*) { ++clicks; };
        b.Click();
        QCOMPARE(clicks, 1);
        QVERIFY(b.Pressed());
        // The button was enabled already, yet the call must still clear the pressed state. An
        // early return for an unchanged value would break this.
        b.SetEnabled(true);
        QVERIFY(!b.Pressed());
        // Click() worked above although the button was never shown, so only an explicit hide() may
        // block it; a check of isVisible() would fail the first click.
        b.hide();
        b.Click();
        QCOMPARE(clicks, 1);
    }

    void accelerator_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("underlined letter") << "&OK" << QChar('O') << 1;
        QTest::newRow("either case") << "&OK" << QChar('o') << 1;
        QTest::newRow("inner letter") << "S&upport" << QChar('u') << 1;
        QTest::newRow("another letter") << "&OK" << QChar('K') << 0;
        QTest::newRow("no accelerator") << "OK" << QChar('O') << 0;
        QTest::newRow("doubled ampersand is no accelerator") << "A&&B" << QChar('B') << 0;
    }

    void accelerator()
    {
        QFETCH(QString, caption);
        QFETCH(QChar, key);
        QFETCH(int, clicks);
        TMyButtonEx b;
        b.SetCaption(caption);
        int count = 0;
        b.OnClick = [&](TObject*) { ++count; };
        // DialogChar returns whether it took the key. A taken key clicks exactly once, so one
        // column serves both checks.
        QCOMPARE(b.DialogChar(key), clicks > 0);
        QCOMPARE(count, clicks);
        // Once disabled, the button refuses even its own letter.
        b.SetEnabled(false);
        QVERIFY(!b.DialogChar(key));
    }

    // Alt plus the letter clicks once, although another control has the focus.
    void altKey()
    {
        QWidget window;
        window.resize(300, 100);
        auto* other = new QLineEdit(&window);
        other->setGeometry(150, 10, 100, 20);
        auto* b = new TMyButtonEx(&window);
        b->setGeometry(10, 10, 121, 41);
        b->SetCaption(QStringLiteral("&OK"));
        int clicks = 0;
        b->OnClick = [&](TObject*) { ++clicks; };
        window.show();
        // Waits for an active window, not just an exposed one, because keyboard focus and Alt
        // shortcuts depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTest::keyClick(other, Qt::Key_O, Qt::AltModifier);
        QCOMPARE(clicks, 1);
        // The accelerator leaves the button pressed, as a direct Click() does.
        QVERIFY(b->Pressed());
    }

    void focusRectangle()
    {
        QWidget window;
        window.resize(200, 100);
        auto* b = new TMyButtonEx(&window);
        b->setGeometry(10, 10, 121, 41);
        b->SetDefaultColorFrom(clWhite);
        b->SetDefaultColorTo(clWhite);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        // Having the focus alone draws nothing; the rectangle also needs DrawFocus.
        QCOMPARE(At(Render(*b), 4, 4), TColor(0xFFFFFF));
        b->SetDrawFocus(true);
        QCOMPARE(At(Render(*b), 4, 4), TColor(0x000000));
        // A black pixel followed by a white one tells a dotted line from a solid one.
        QCOMPARE(At(Render(*b), 5, 4), TColor(0xFFFFFF));
    }
};

QTEST_MAIN(TestMyButtonEx)
#include "tst_mybuttonex.moc"
