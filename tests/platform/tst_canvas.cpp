/*
 * Paints small pictures through TCanvas and reads single pixels back, to pin down which pixels a
 * drawing call covers. Rectangles and lines follow the half-open rule: the right and bottom edges
 * and a line's end point stay unpainted. Most cases come as a data slot with a table of rows and a
 * test slot that fetches them, and both must agree on the numbers used for operations and kinds.
 * Later cases check frames at fractional device pixel ratios, text measuring and placing, and
 * colour conversion. Pen, brush, font and clip stay set on a canvas between calls, so the order of
 * the settings matters.
 */
#include "platform/canvas.h"

#include <QtTest>

#include <functional>

// Each case paints on a white 20 x 20 picture; the listed pixels must be the
// paint colour (red) and the "untouched" ones must stay white.
class TestCanvas : public QObject
{
    Q_OBJECT

private:
    using Op = std::function<void(TCanvas&)>;

private Q_SLOTS:
    void edges_data()
    {
        // The number picks the case in the switch of edges(); a new row needs a matching case
        // there, or nothing is painted.
        QTest::addColumn<int>("op");
        QTest::addColumn<QVector<QPoint>>("painted");
        QTest::addColumn<QVector<QPoint>>("untouched");

        // Rect(2, 3, 10, 8) covers x 2 to 9 and y 3 to 7, so (9, 7) is the last pixel painted and
        // x 10 and y 8 are the first ones left white.
        QTest::newRow("FillRect excludes right and bottom")
            << 0 << QVector<QPoint>{{2, 3}, {9, 3}, {2, 7}, {9, 7}} << QVector<QPoint>{{10, 3}, {2, 8}, {1, 3}, {2, 2}};
        // The same outer pixels as FillRect, but (5, 5) inside must stay white.
        QTest::newRow("FrameRect is one pixel inside")
            << 1 << QVector<QPoint>{{2, 3}, {9, 3}, {2, 7}, {9, 7}, {5, 3}, {5, 7}} << QVector<QPoint>{{5, 5}, {10, 7}, {9, 8}};
        QTest::newRow("Rectangle outline with pen, fill with brush")
            << 2 << QVector<QPoint>{{2, 3}, {9, 3}, {2, 7}, {9, 7}} << QVector<QPoint>{{10, 7}, {9, 8}};
        QTest::newRow("horizontal LineTo excludes end point") << 3 << QVector<QPoint>{{2, 5}, {10, 5}} << QVector<QPoint>{{11, 5}, {1, 5}};
        QTest::newRow("vertical LineTo excludes end point") << 4 << QVector<QPoint>{{4, 1}, {4, 8}} << QVector<QPoint>{{4, 9}, {4, 0}};
        QTest::newRow("diagonal LineTo excludes end point") << 5 << QVector<QPoint>{{0, 0}, {1, 1}, {4, 4}} << QVector<QPoint>{{5, 5}};
        // The corner (5, 1) ends one piece and starts the next, so it is painted; (5, 5) ends the
        // last piece and is not.
        QTest::newRow("Polyline draws inner corners, not the last point")
            << 6 << QVector<QPoint>{{1, 1}, {5, 1}, {5, 4}} << QVector<QPoint>{{5, 5}, {6, 1}};
        // Without an outline the fill also gives up the last column and row: x 2 to 8 and y 3 to 6
        // instead of 9 and 7.
        QTest::newRow("clear pen Rectangle fills one pixel less")
            << 7 << QVector<QPoint>{{2, 3}, {8, 6}} << QVector<QPoint>{{9, 6}, {8, 7}};
        // The hole is x and y 5 to 9, so both its first and last corner are tested.
        QTest::newRow("ExcludeClipRect keeps paint out") << 8 << QVector<QPoint>{{0, 0}, {19, 19}} << QVector<QPoint>{{5, 5}, {9, 9}};
        QTest::newRow("SetPixel") << 9 << QVector<QPoint>{{7, 8}} << QVector<QPoint>{{8, 8}, {7, 7}};
        QTest::newRow("filled Polygon covers its inside")
            << 10 << QVector<QPoint>{{2, 2}, {10, 2}, {6, 4}, {6, 6}} << QVector<QPoint>{{1, 2}, {6, 8}};
    }

    void edges()
    {
        QFETCH(int, op);
        QFETCH(QVector<QPoint>, painted);
        QFETCH(QVector<QPoint>, untouched);

        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        c.Pen.Color = clRed;
        c.Brush.Color = clRed;
        switch (op) {
        case 0: c.FillRect(Rect(2, 3, 10, 8)); break;
        case 1: c.FrameRect(Rect(2, 3, 10, 8)); break;
        case 2:
            // Blue on purpose: the listed pixels are border ones, and finding them red proves that
            // the pen drew them and not the brush.
            c.Brush.Color = clBlue;
            c.Rectangle(2, 3, 10, 8);
            break;
        case 3:
            c.MoveTo(2, 5);
            c.LineTo(11, 5);
            break;
        case 4:
            c.MoveTo(4, 1);
            c.LineTo(4, 9);
            break;
        case 5:
            c.MoveTo(0, 0);
            c.LineTo(5, 5);
            break;
        case 6: c.Polyline({{1, 1}, {5, 1}, {5, 5}}); break;
        case 7:
            // The brush is still red, so whatever gets painted here comes from the fill alone.
            c.Pen.Style = psClear;
            c.Rectangle(2, 3, 10, 8);
            break;
        case 8:
            c.ExcludeClipRect(Rect(5, 5, 10, 10));
            c.FillRect(Rect(0, 0, 20, 20));
            break;
        case 9: c.SetPixel(7, 8, clRed); break;
        case 10: c.Polygon({{2, 2}, {10, 2}, {6, 6}}); break;
        }
        for (const QPoint& p : painted)
            QVERIFY2(c.Pixel(p.x(), p.y()) == clRed, qPrintable(QStringLiteral("(%1,%2) not painted").arg(p.x()).arg(p.y())));
        for (const QPoint& p : untouched)
            QVERIFY2(c.Pixel(p.x(), p.y()) == clWhite, qPrintable(QStringLiteral("(%1,%2) painted").arg(p.x()).arg(p.y())));
    }

    // Level and upright lines take a shortcut; each must cover exactly the
    // pixels a step-by-step line would: from the start up to, not including,
    // the end, in either direction, and only inside the clip.
    void straightLinesCoverTheSteppedPixels_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("clipped");
        QTest::newRow("rightwards") << QPoint(3, 5) << QPoint(12, 5) << false;
        QTest::newRow("leftwards") << QPoint(12, 5) << QPoint(3, 5) << false;
        QTest::newRow("downwards") << QPoint(6, 2) << QPoint(6, 15) << false;
        QTest::newRow("upwards") << QPoint(6, 15) << QPoint(6, 2) << false;
        QTest::newRow("one pixel long") << QPoint(7, 7) << QPoint(8, 7) << false;
        QTest::newRow("no length") << QPoint(7, 7) << QPoint(7, 7) << false;
        QTest::newRow("running off the picture") << QPoint(-5, 9) << QPoint(40, 9) << false;
        QTest::newRow("through a clip") << QPoint(0, 10) << QPoint(19, 10) << true;
        QTest::newRow("upwards through a clip") << QPoint(10, 19) << QPoint(10, 0) << true;
    }

    void straightLinesCoverTheSteppedPixels()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, clipped);
        // A QRect of 9 by 9 from (4, 4), so its last pixel is (12, 12).
        const QRect clip(4, 4, 9, 9);

        QImage expected(20, 20, QImage::Format_RGB32);
        expected.fill(Qt::white);
        // The sign of the distance on each axis: (12, 5) to (3, 5) gives (-1, 0), and equal points
        // give (0, 0), where the loop does not start. The loop ends only for level, upright or
        // exactly diagonal lines, so rows must keep to those.
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        // The expected line is set pixel by pixel. From -5 to 40 it walks 45 steps, of which only
        // x 0 to 19 land in the picture.
        for (QPoint p = from; p != to; p += step)
            if (expected.rect().contains(p) && (!clipped || clip.contains(p)))
                expected.setPixel(p, qRgb(255, 0, 0));

        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        // QRect's right() and bottom() name the last pixel inside, 12, while Rect takes the first
        // one outside, 13; hence the + 1.
        if (clipped)
            c.IntersectClipRect(Rect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1));
        c.Pen.Color = clRed;
        c.MoveTo(from.x(), from.y());
        c.LineTo(to.x(), to.y());
        QCOMPARE(image, expected);
        // The pen moves to the full end point even when the line was clipped or ran off the
        // picture, so that a following LineTo starts there.
        QCOMPARE(c.PenPos, to);
    }

    void rectangleFillsInsideWithBrush()
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        c.Pen.Color = clRed;
        c.Brush.Color = clBlue;
        c.Rectangle(2, 3, 10, 8);
        QCOMPARE(c.Pixel(3, 4), clBlue);
        QCOMPARE(c.Pixel(8, 6), clBlue);
        // With a clear brush only the outline is drawn: (14, 5) inside keeps the white ground
        // while (12, 5) on the border is red.
        c.Brush.Style = bsClear;
        c.Rectangle(12, 3, 18, 8);
        QCOMPARE(c.Pixel(14, 5), clWhite);
        QCOMPARE(c.Pixel(12, 5), clRed);
    }

    void focusRectIsUndoneByDrawingTwice()
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        c.DrawFocusRect(Rect(4, 4, 16, 16));
        // The frame is dotted, so (4, 4) is painted and its neighbour (5, 4) is not. Its right
        // edge is exclusive, hence (16, 4) stays white.
        QCOMPARE(c.Pixel(4, 4), clBlack);
        QCOMPARE(c.Pixel(5, 4), clWhite);
        QCOMPARE(c.Pixel(16, 4), clWhite);
        // The same call again must bring the white back, which is how a focus frame is taken off
        // without repainting what lies under it.
        c.DrawFocusRect(Rect(4, 4, 16, 16));
        for (int x = 0; x < 20; ++x)
            QCOMPARE(c.Pixel(x, 4), clWhite);
    }

    // A frame over a fill one logical pixel inside it, on a black ground,
    // at ratios where logical pixels cover device pixels of two widths.
    void framesAtFractionalRatios_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qreal>("ratio");
        // Ratios run from 1 to 3 in quarters. Counting whole quarters keeps them exact, since a
        // quarter has an exact binary value.
        for (int kind : {0, 1, 2})
            for (int quarters = 4; quarters <= 12; ++quarters)
                QTest::addRow("%s at %g",
                    kind == 0       ? "FrameRect"
                        : kind == 1 ? "Rectangle"
                                    : "dotted frame",
                    quarters / 4.0)
                    << kind << quarters / 4.0;
    }

    void framesAtFractionalRatios()
    {
        QFETCH(int, kind);
        QFETCH(qreal, ratio);
        QImage image = NewPicture(QSize(20, 16), ratio, QImage::Format_RGB32);
        image.fill(Qt::black);
        TCanvas c(&image);
        c.Brush.Color = clWhite;
        // Exactly one logical pixel inside the frame below on all sides, so frame and fill should
        // touch without a gap.
        c.FillRect(Rect(4, 3, 15, 12));
        const TRect frame = Rect(3, 2, 16, 13);
        if (kind == 0) {
            c.Brush.Color = clRed;
            c.FrameRect(frame);
        } else if (kind == 1) {
            c.Pen.Color = clRed;
            c.Brush.Style = bsClear;
            c.Rectangle(frame);
        } else {
            c.DrawDottedFrame(frame, clRed);
        }
        // Logical edges rounded to device pixels. At 1.5 the left side, 3 to 4, becomes 5 to 6 and
        // is one wide, while the top, 2 to 3, becomes 3 to 5 and is two wide. Rounding each edge
        // alone would thus give uneven sides.
        auto device = [ratio](int v) { return qRound(v * ratio); };
        // Counts pure red pixels from p inwards. A missing side gives 0, and a blended pixel ends
        // the run, so softened edges count as too thin.
        auto run = [&](QPoint p, QPoint step) {
            int n = 0;
            for (; image.rect().contains(p) && image.pixel(p) == qRgb(255, 0, 0); p += step)
                ++n;
            return n;
        };
        // Row 8 and column 9 cross dots of the dotted frame.
        const int row = device(8), column = device(9);
        // The left side sets the width the other three must match; no fixed width is asked for,
        // only at least one pixel.
        const int left = run(QPoint(device(frame.Left), row), QPoint(1, 0));
        QVERIFY(left >= 1);
        // Right and Bottom are exclusive, so these runs start one device pixel before them and go
        // back inwards.
        QCOMPARE(run(QPoint(device(frame.Right) - 1, row), QPoint(-1, 0)), left);
        QCOMPARE(run(QPoint(column, device(frame.Top)), QPoint(0, 1)), left);
        QCOMPARE(run(QPoint(column, device(frame.Bottom) - 1), QPoint(0, -1)), left);
        // The gaps between the dots let the ground through, so the check below holds for solid
        // frames only.
        if (kind == 2)
            return;
        // Nothing of the ground shows between the frame and the fill.
        for (int y = device(frame.Top); y < device(frame.Bottom); ++y)
            for (int x = device(frame.Left); x < device(frame.Right); ++x)
                QVERIFY2(image.pixel(x, y) != qRgb(0, 0, 0), qPrintable(QStringLiteral("ground at %1,%2").arg(x).arg(y)));
    }

    void prefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The index is into the shown text, after the marker is taken out: "E&xport" gives 1, the
        // x of "Export". No underline is -1.
        QTest::addColumn<int>("underlined");
        QTest::newRow("accelerator") << "&Delete"
                                     << "Delete" << 0;
        QTest::newRow("middle") << "E&xport"
                                << "Export" << 1;
        // A doubled ampersand stands for one real one and marks nothing.
        QTest::newRow("double ampersand") << "A && B"
                                          << "A & B" << -1;
        QTest::newRow("trailing ampersand") << "AB&"
                                            << "AB" << -1;
        QTest::newRow("none") << "plain"
                              << "plain" << -1;
    }

    void prefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, underlined);
        // Neither a valid index nor -1, so a StripPrefix that leaves it unwritten is caught also
        // where no underline is expected.
        int mark = -2;
        QCOMPARE(TCanvas::StripPrefix(text, &mark), shown);
        QCOMPARE(mark, underlined);
    }

    void drawTextCalcRect()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        c.Font.Height = 12;
        // Measured rather than written as a number, since the line height depends on the font
        // found on the machine.
        const int lineHeight = c.TextHeight(QStringLiteral("Ag"));

        // Starts without height and far too wide. Measuring must set both: the width shrinks from
        // 290 to that of "Add" without its marker, and the bottom moves from 10 to 10 +
        // lineHeight.
        TRect r = Rect(10, 10, 300, 10);
        const int h = c.DrawText(QStringLiteral("&Add"), r, DT_CALCRECT | DT_SINGLELINE);
        QCOMPARE(h, lineHeight);
        QCOMPARE(r.Width(), c.TextWidth(QStringLiteral("Add")));
        QCOMPARE(r.Bottom, 10 + lineHeight);

        TRect lines = Rect(0, 0, 200, 0);
        QCOMPARE(c.DrawText(QStringLiteral("one\ntwo\nthree"), lines, DT_CALCRECT), 3 * lineHeight);

        // Word break: a narrow rectangle turns three words into three lines.
        const int wordWidth
            = std::max({c.TextWidth(QStringLiteral("alpha")), c.TextWidth(QStringLiteral("beta")), c.TextWidth(QStringLiteral("gamma"))})
            + 2;
        // Just wide enough for the widest single word, so no two words fit on one line and three
        // lines must result.
        TRect wrapped = Rect(0, 0, wordWidth, 0);
        QCOMPARE(c.DrawText(QStringLiteral("alpha beta gamma"), wrapped, DT_CALCRECT | DT_WORDBREAK), 3 * lineHeight);
        QVERIFY(wrapped.Width() <= wordWidth);
        // Nothing was drawn while measuring.
        QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
    }

    void drawTextBackgroundAndClip()
    {
        QImage image(100, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        c.Font.Height = 12;
        c.Font.Color = clBlack;
        c.Brush.Color = clYellow;
        // Only 20 pixels wide, far less than twelve letters W need at this height, so the text has
        // to be cut at the right edge.
        TRect r = Rect(10, 5, 30, 25);
        c.DrawText(QStringLiteral("WWWWWWWWWWWW"), r, DT_SINGLELINE | DT_VCENTER);
        // Opaque background inside, clipped to the rectangle.
        bool yellowInside = false;
        for (int x = 10; x < 30; ++x)
            for (int y = 5; y < 25; ++y)
                yellowInside |= c.Pixel(x, y) == clYellow;
        QVERIFY(yellowInside);
        // Column 31 lies just past the rectangle, which ends before x 30; neither letters nor
        // background may reach it in any row.
        for (int y = 0; y < 40; ++y)
            QCOMPARE(c.Pixel(31, y), clWhite);

        // A clear brush leaves the background alone.
        image.fill(Qt::white);
        // The colour stays yellow and only the style changes, so a background painted by mistake
        // would still be found below.
        c.Brush.Style = bsClear;
        TRect r2 = Rect(0, 0, 100, 40);
        c.DrawText(QStringLiteral("x"), r2, DT_SINGLELINE);
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 40; ++y)
                QVERIFY(c.Pixel(x, y) != clYellow);
    }

    void drawTextAlignment_data()
    {
        QTest::addColumn<unsigned>("flags");
        // Not a coordinate but an index into the want table of the test, because the real
        // positions depend on the measured text width.
        QTest::addColumn<int>("expectedLeft");
        QTest::newRow("left") << unsigned(DT_SINGLELINE) << 0;
        QTest::newRow("center") << unsigned(DT_SINGLELINE | DT_CENTER) << 1;
        QTest::newRow("right") << unsigned(DT_SINGLELINE | DT_RIGHT) << 2;
    }

    void drawTextAlignment()
    {
        QFETCH(unsigned, flags);
        QFETCH(int, expectedLeft);
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas c(&image);
        c.Font.Height = 14;
        // The background behind the text is painted in this colour, so its first red column shows
        // where the text begins whatever the shape of the first letter.
        c.Brush.Color = clRed;
        TRect r = Rect(0, 0, 200, 30);
        c.DrawText(QStringLiteral("Text"), r, flags);
        // Searched along row 0, which works because the text is drawn from the top of the
        // rectangle. If nothing is red it stays -1 and the comparison fails.
        int first = -1;
        for (int x = 0; x < 200 && first < 0; ++x)
            if (c.Pixel(x, 0) == clRed)
                first = x;
        const int w = c.TextWidth(QStringLiteral("Text"));
        // For a text 40 wide the three starts are 0, 80 and 160.
        const int want[] = {0, (200 - w) / 2, 200 - w};
        QCOMPARE(first, want[expectedLeft]);
    }

    void colours()
    {
        // Red sits in the lowest byte: 129 + 164 * 256 + 209 * 65536 = 13739137.
        QCOMPARE(RGB(129, 164, 209), TColor(13739137));
        QCOMPARE(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
        // A system colour must come out as a plain one with its top byte empty, while a plain
        // colour, as in the line above, passes unchanged.
        QCOMPARE(ColorToRGB(clWindow) & 0xFF000000u, 0u);
        QCOMPARE(ToQColor(RGB(21, 66, 139)), QColor(21, 66, 139));
    }
};

// Makes the application object before the cases run, which the font work in the text cases needs.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
