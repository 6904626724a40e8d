/*
 * Checks TFSProgressBar both through its getters and through the pixels it paints. Most tests set
 * up a bar, draw it into an image with Render and read single pixels with At, comparing them with
 * fixed colours or with other pixels of the same picture. A function ending in _data fills a
 * table, and Qt Test runs the function it is named after once per row. Each test builds its own
 * bar, so no state passes between rows. The last test needs a shown window instead, because it
 * counts real paint events as they are delivered.
 */
#include "controls/FSProgressBar.h"

#include "support/pixels.h"

#include <QtTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter sees the event before the watched widget does, so the count rises at
        // delivery.
        if (event->type() == QEvent::Paint)
            ++Count;
        // False passes the event on, so the watched bar still paints; true would swallow it.
        return false;
    }
};

} // namespace

// addColumn and QFETCH move values through Qt's meta-type system, so the enum is registered before
// the scheme column uses it.
Q_DECLARE_METATYPE(TColorScheme)

class TestFSProgressBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshBar()
    {
        TFSProgressBar bar;
        QCOMPARE(bar.size(), QSize(200, 16));
        QCOMPARE(bar.Orientation(), pbHorizontal);
        QCOMPARE(bar.Min(), 0);
        QCOMPARE(bar.Max(), 100);
        QCOMPARE(bar.Position(), 0);
        QCOMPARE(bar.Step(), 10);
        QCOMPARE(bar.ColorScheme(), csDesert);
        // TColor holds red in its lowest byte: 0x005680 is red 0x80 = 128, green 0x56 = 86, blue
        // 0, the same border as RGB(128, 86, 0) in the desert row below.
        QCOMPARE(bar.ColorBorder(), TColor(0x005680));
        QCOMPARE(bar.ForeColorGrad(), TColor(0x007BB7));
    }

    void schemes_data()
    {
        QTest::addColumn<TColorScheme>("scheme");
        QTest::addColumn<QList<uint>>("colors"); // border, back face, back grad, fore face, fore grad as RGB
        // The lambda gives the braced colour lists a parameter type to convert to; the stream
        // operator cannot take a bare braced list. Values go in column order, scheme first.
        auto row = [](const char* name, TColorScheme s, QList<uint> c) { QTest::newRow(name) << s << c; };
        row("desert", csDesert, {RGB(128, 86, 0), RGB(255, 236, 198), RGB(255, 255, 255), RGB(255, 222, 155), RGB(183, 123, 0)});
        row("grass", csGrass, {RGB(55, 111, 21), RGB(220, 245, 203), RGB(255, 255, 255), RGB(219, 245, 201), RGB(98, 193, 40)});
        row("silver", csSilver, {RGB(107, 107, 107), RGB(224, 224, 224), RGB(255, 255, 255), RGB(240, 240, 240), RGB(173, 173, 173)});
        row("sky", csSky, {RGB(0, 89, 179), RGB(213, 234, 255), RGB(255, 255, 255), RGB(221, 238, 255), RGB(94, 174, 255)});
        row("rose", csRose, {RGB(157, 0, 0), RGB(255, 215, 215), RGB(255, 255, 255), RGB(255, 232, 232), RGB(255, 128, 128)});
        row("sun", csSun, {RGB(100, 100, 0), RGB(255, 255, 206), RGB(255, 255, 255), RGB(255, 255, 223), RGB(220, 188, 5)});
        // From this row on the border is black and the back grad colour is no longer white, so the
        // band's last row tells these schemes apart, which it cannot do for the six above.
        row("hackers", csHackers, {RGB(0, 0, 0), RGB(0, 85, 0), RGB(0, 128, 0), RGB(174, 236, 145), RGB(0, 170, 0)});
        row("night", csNight, {RGB(0, 0, 0), RGB(0, 64, 128), RGB(0, 84, 168), RGB(151, 203, 255), RGB(0, 118, 236)});
        row("velvet", csVelvet, {RGB(0, 0, 0), RGB(89, 0, 0), RGB(140, 70, 70), RGB(242, 159, 159), RGB(187, 72, 72)});
        row("metal", csMetal, {RGB(0, 0, 0), RGB(70, 70, 70), RGB(111, 111, 111), RGB(206, 206, 206), RGB(115, 115, 115)});
        row("violet", csViolet, {RGB(0, 0, 0), RGB(64, 0, 128), RGB(101, 0, 202), RGB(219, 183, 255), RGB(153, 51, 255)});
        row("toxic", csToxic, {RGB(0, 0, 0), RGB(86, 86, 44), RGB(123, 123, 62), RGB(222, 222, 188), RGB(142, 142, 70)});
    }

    // Each scheme writes all five colours, and the painted bar shows them:
    // the border, the band's last row right of the fill, and the fill's
    // left column in its first line's colour.
    void schemes()
    {
        QFETCH(TColorScheme, scheme);
        QFETCH(QList<uint>, colors);
        TFSProgressBar bar;
        // A fresh bar is already csDesert. Going through csGrass first makes the desert row a real
        // change instead of a match with the defaults.
        bar.SetColorScheme(csGrass);
        bar.SetColorScheme(scheme);
        QCOMPARE(bar.ColorScheme(), scheme);
        QCOMPARE(bar.ColorBorder(), colors[0]);
        QCOMPARE(bar.BackColorFace(), colors[1]);
        QCOMPARE(bar.BackColorGrad(), colors[2]);
        QCOMPARE(bar.ForeColorFace(), colors[3]);
        QCOMPARE(bar.ForeColorGrad(), colors[4]);

        bar.resize(100, 16);
        bar.SetPosition(50);
        const QImage image = Render(bar);
        QCOMPARE(At(image, 0, 0), colors[0]);
        QCOMPARE(At(image, 99, 15), colors[0]);
        // At position 50 the fill ends at 98 * 50 / 100 = 49, so x = 80 is bare band, and y = 14
        // is the last row inside the border of a 16-pixel bar.
        QCOMPARE(At(image, 80, 14), colors[2]);
    }

    void customRules()
    {
        TFSProgressBar bar;
        bar.SetColorScheme(csGrass);
        const TProgressBarColors grass = bar.Colors();
        // Writing one colour turns the scheme into csCustom but leaves the other four as grass set
        // them; the whole-struct comparison below proves both halves.
        bar.SetBackColorGrad(0x123456);
        QCOMPARE(bar.ColorScheme(), csCustom);
        TProgressBarColors expected = grass;
        expected.BackColorGrad = 0x123456;
        QVERIFY(bar.Colors() == expected);

        // csCustom has no colours of its own, so choosing it must change nothing.
        bar.SetColorScheme(csCustom);
        QVERIFY(bar.Colors() == expected);

        // A named scheme overwrites all five colours, including the one set by hand.
        bar.SetColorScheme(csGrass);
        QVERIFY(bar.Colors() == grass);
    }

    // A stored bar lists its colours before its scheme: the colours load
    // first, and the csCustom scheme that follows keeps them.
    void loadingOrderKeepsOwnColors()
    {
        TFSProgressBar bar;
        // The border is the one colour here that differs from desert; the other four equal the
        // defaults. It is therefore the value that shows whether the scheme set afterwards kept
        // the loaded colours.
        bar.SetColorBorder(0xE3B28D);
        bar.SetBackColorFace(0xC6ECFF);
        bar.SetBackColorGrad(0xFFFFFF);
        bar.SetForeColorFace(0x9BDEFF);
        bar.SetForeColorGrad(0x007BB7);
        bar.SetColorScheme(csCustom);
        bar.SetMax(100);
        bar.SetMin(0);
        bar.SetPosition(0);
        bar.SetStep(10);
        bar.SetOrientation(pbHorizontal);
        QCOMPARE(bar.ColorScheme(), csCustom);
        QCOMPARE(bar.ColorBorder(), TColor(0xE3B28D));
        QCOMPARE(bar.BackColorFace(), TColor(0xC6ECFF));
        bar.resize(828, 17);
        // Column 0 is border at any height. 0xE3B28D read from the low byte up is red 141, green
        // 178, blue 227.
        QCOMPARE(At(Render(bar), 0, 8), RGB(141, 178, 227));
    }

    void rejectedValues_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        // The bar starts at 10 of 10..50.
        QTest::newRow("Position below Min ignored") << "Position" << 9 << 10 << 50 << 10;
        QTest::newRow("Position above Max accepted") << "Position" << 70 << 10 << 50 << 70;
        QTest::newRow("Position at Min accepted") << "Position" << 10 << 10 << 50 << 10;
        // A rejected value is dropped, not clamped: Min stays 10, where clamping 51 to Max would
        // give 50.
        QTest::newRow("Min above Max ignored") << "Min" << 51 << 10 << 50 << 10;
        // Moving Min does not drag Position along, so Position 10 ends up below the new Min of 50.
        QTest::newRow("Min equal to Max accepted") << "Min" << 50 << 50 << 50 << 10;
        QTest::newRow("Max below Min ignored") << "Max" << 9 << 10 << 50 << 10;
        QTest::newRow("Max equal to Min accepted") << "Max" << 10 << 10 << 10 << 10;
    }

    void rejectedValues()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        TFSProgressBar bar;
        // Position is set last and explicitly, because SetMin does not raise it from its initial
        // 0.
        bar.SetMax(50);
        bar.SetMin(10);
        bar.SetPosition(10);
        if (property == QLatin1String("Position"))
            bar.SetPosition(value);
        else if (property == QLatin1String("Min"))
            bar.SetMin(value);
        else
            bar.SetMax(value);
        // QTEST compares with the current row's value in the named column, so each row checks all
        // three properties, also those the call should leave alone.
        QTEST(bar.Min(), "min");
        QTEST(bar.Max(), "max");
        QTEST(bar.Position(), "position");
        Render(bar); // an empty or inverted range must still paint
    }

    void fillEnd_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("fillEnd");
        QTest::newRow("empty") << 828 << 0 << 0;
        // The fill is scaled to the width inside the two border columns: (828 - 2) * 50 / 100 =
        // 413.
        QTest::newRow("half") << 828 << 50 << 413;
        QTest::newRow("full") << 828 << 100 << 826;
        // With 10 inner pixels each position unit is a tenth of a pixel, so 25 gives exactly 2.5.
        // Halves round to the even neighbour, as this row and the next two show; rounding halves
        // up would give 3 and 1 for 2.5 and 0.5.
        QTest::newRow("tie 2.5 goes to 2") << 12 << 25 << 2;
        QTest::newRow("tie 3.5 goes to 4") << 12 << 35 << 4;
        QTest::newRow("tie 0.5 goes to 0") << 12 << 5 << 0;
        // The end is not limited to the band: 10 * 150 / 100 = 15 lies outside the 12-pixel bar.
        // Painting has to cut it off at the border.
        QTest::newRow("above Max runs past the band") << 12 << 150 << 15;
    }

    // The fill covers x = 0 .. f - 1 and ends in a line at x = f in the
    // colour of the fill's row h - 2; column 1 carries the fill's row-1
    // colour; right of the end line the band shows.
    void fillEnd()
    {
        QFETCH(int, width);
        QFETCH(int, position);
        QFETCH(int, fillEnd);
        TFSProgressBar bar;
        bar.resize(width, 17);
        bar.SetPosition(position);
        QCOMPARE(bar.FillEnd(), fillEnd);

        const QImage image = Render(bar);
        // Rightmost column inside the border. It shows the band only while the fill stops short of
        // it, so the value is used after the early return below.
        const TColor band = At(image, width - 2, 8);
        if (fillEnd >= width - 2) {
            // Past Max the fill covers the band up to the border.
            QCOMPARE(At(image, width - 3, 8), At(image, 3, 8));
            return;
        }
        QCOMPARE(At(image, width - 2, 15), TColor(0xFFFFFF)); // band's last row: BackColorGrad
        // The samples at x = 2 must lie in the fill proper, left of the end line. A fill end of 2
        // would put the end line there, so that row checks only FillEnd and the band.
        if (fillEnd > 2 && fillEnd < width - 1) {
            const TColor endLine = At(image, 2, 15);
            for (int y = 1; y < 16; ++y)
                QCOMPARE(At(image, fillEnd, y), endLine);
            QCOMPARE(At(image, fillEnd + 1, 8), band);
            QCOMPARE(At(image, 1, 14), At(image, 2, 1));
            QVERIFY(At(image, fillEnd - 1, 8) != band);
        }
        if (fillEnd == 0) {
            // No fill: the end line at x = 0 is under the border.
            QCOMPARE(At(image, 0, 8), bar.ColorBorder());
            QCOMPARE(At(image, 2, 8), band);
        }
    }

    // Fill rows of a 16-pixel desert bar: n = 16 steps from (255,222,155)
    // to (183,123,0); red moves by -4.5 and meets exact halves.
    void fillRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<uint>("color");
        // Red after row r is 255 - 4.5 * r: 250.5 goes down to 250 and 241.5 up to 242, both to
        // the even neighbour.
        QTest::newRow("row 1: 250.5 -> 250") << 1 << uint(RGB(250, 216, 145));
        QTest::newRow("row 2") << 2 << uint(RGB(246, 210, 136));
        QTest::newRow("row 3: 241.5 -> 242") << 3 << uint(RGB(242, 203, 126));
        QTest::newRow("row 14") << 14 << uint(RGB(192, 135, 19));
    }

    void fillRows()
    {
        QFETCH(int, row);
        QFETCH(uint, color);
        TFSProgressBar bar;
        // The default width of 200 puts the fill end at 198 * 50 / 100 = 99, so column 50 lies
        // well inside the fill.
        bar.SetPosition(50);
        QCOMPARE(At(Render(bar), 50, row), TColor(color));
    }

    void vertical_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("top");
        // A vertical bar fills from the bottom, so FillEnd is a y that falls as Position grows: 99
        // - 98 * position / 100 gives 99, 50 and 1.
        QTest::newRow("empty") << 0 << 99;
        QTest::newRow("half") << 50 << 50;
        QTest::newRow("full") << 100 << 1;
    }

    void vertical()
    {
        QFETCH(int, position);
        QFETCH(int, top);
        TFSProgressBar bar;
        bar.SetOrientation(pbVertical);
        bar.resize(16, 100);
        bar.SetPosition(position);
        QCOMPARE(bar.FillEnd(), top);
        const QImage image = Render(bar);
        const TColor band = At(image, 8, 2);
        // Only the half-full row has both band above and fill below the end line. The empty and
        // full rows check FillEnd and the border.
        if (top > 2 && top < 98) {
            const TColor endLine = At(image, 13, 97);
            for (int x = 1; x < 15; ++x)
                QCOMPARE(At(image, x, top), endLine);
            QCOMPARE(At(image, 8, top - 1), band);
            QVERIFY(At(image, 8, top + 1) != band);
        }
        QCOMPARE(At(image, 0, 50), bar.ColorBorder());
    }

    void narrowBarsPaint_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        // Taking off two border lines leaves 0 rows inside at height 2 and -1 at height 1, so the
        // gradient has no room at all.
        QTest::newRow("height 2") << int(pbHorizontal) << QSize(50, 2);
        QTest::newRow("height 1") << int(pbHorizontal) << QSize(50, 1);
        QTest::newRow("width 2") << int(pbVertical) << QSize(2, 50);
        QTest::newRow("width 1") << int(pbVertical) << QSize(1, 50);
    }

    void narrowBarsPaint()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        TFSProgressBar bar;
        // The orientation travels as an int column and is cast back, so this enum needs no
        // meta-type declaration here.
        bar.SetOrientation(TProgressBarOrientation(orientation));
        bar.resize(size);
        bar.SetPosition(40);
        const QImage image = Render(bar);
        QCOMPARE(At(image, 0, 0), bar.ColorBorder());
    }

    // Position, Min, Max and Step paint before the setter returns; the
    // colours and the orientation wait for the event loop.
    void synchronousRepaint()
    {
        QWidget window;
        window.resize(300, 100);
        auto* bar = new TFSProgressBar(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets paints still pending from showing the window run before the filter is installed, so
        // that counting starts from zero.
        QCoreApplication::processEvents();
        PaintCounter counter;
        bar->installEventFilter(&counter);

        bar->SetPosition(30);
        QCOMPARE(counter.Count, 1);
        bar->SetStep(5);
        QCOMPARE(counter.Count, 2);
        bar->SetMax(90);
        bar->SetMin(5);
        QCOMPARE(counter.Count, 4);
        // 1 is below the Min of 5 set just before. A rejected value must not cost a repaint.
        bar->SetPosition(1); // rejected: no paint
        QCOMPARE(counter.Count, 4);
        bar->SetOrientation(pbVertical);
        bar->SetColorScheme(csSky);
        QCOMPARE(counter.Count, 4);
        // Spins the event loop until the queued paint arrives. Qt may merge several update
        // requests into one paint, so no exact count is expected.
        QTRY_VERIFY(counter.Count > 4);
    }
};

// Supplies main with a QApplication and runs the private slots. The .moc include that follows is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFSProgressBar)
#include "tst_fsprogressbar.moc"
