/*
 * Checks TLinePanel by rendering it and comparing whole images, single pixels or the bounds of one
 * colour, and by reading its properties back. The tests build their own panels, so they share no
 * state and can run in any order. Where a slot has a partner ending in _data, Qt Test runs the
 * partner first and then the slot once per row. Hex colours are in 0xBBGGRR order.
 */
#include "controls/LinePanelUnit.h"

#include "support/pixels.h"

#include <QtTest>

namespace {

// Pins family, height and weight so that the tests draw the same letters, in a red that no panel
// colour here uses, so the caption can be found by colour.
TFont CaptionFont()
{
    TFont f;
    f.Name = QStringLiteral("Liberation Sans");
    f.Height = 14;
    f.Bold = true;
    f.Color = clRed;
    return f;
}

} // namespace

// addColumn and QFETCH carry the set in a QVariant, which needs the type declared as a metatype.
// The macro must stand at global scope and before the first use in lines_data.
Q_DECLARE_METATYPE(TLineBorders)

class TestLinePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        TLinePanel panel;
        QCOMPARE(panel.geometry(), QRect(0, 0, 185, 41));
        QCOMPARE(panel.LineColor(), TColor(0xB99D7F));
        QVERIFY(panel.LineBorders() == TLineBorders{});
        QVERIFY(panel.ParentColor());
        QCOMPARE(panel.Alignment(), taCenter);
        // Top and bottom take bits 0 and 3, 1 + 8 = 9, so moving either enumerator to a middle bit
        // fails here.
        QCOMPARE(TLineBorders({lbTop, lbBottom}).Bits, 0b1001u);
    }

    // A repaint of part of the panel (a label over it changed) paints only
    // that part, and exactly as it looks in the whole picture.
    void partOfThePanelRepaintsAsTheWhole_data()
    {
        QTest::addColumn<QRect>("part");
        // The default panel's centre is near (92, 20), so columns 60 to 109 and rows 10 to 21 cut
        // through the centred caption.
        QTest::newRow("through the caption") << QRect(60, 10, 50, 12);
        QTest::newRow("a corner with two lines") << QRect(0, 0, 7, 5);
        // Ends exactly at the panel's last pixel: 150 + 35 = 185 and 30 + 11 = 41. A change of the
        // default size needs new rectangles here.
        QTest::newRow("the far corner") << QRect(150, 30, 35, 11);
    }

    void partOfThePanelRepaintsAsTheWhole()
    {
        QFETCH(QRect, part);
        TLinePanel panel;
        panel.SetColor(0x70E0F0);
        panel.SetLineBorders({lbTop, lbLeft, lbRight, lbBottom});
        panel.SetFont(CaptionFont());
        panel.SetCaption(QStringLiteral("Caption"));
        const QImage whole = panel.grab().toImage();
        // grab(part) repaints just that rectangle. Code that laid out lines or caption from the
        // area being painted instead of the panel's bounds would differ from the same cut of the
        // whole picture.
        QCOMPARE(panel.grab(part).toImage(), whole.copy(part));
    }

    // Lines run along the outermost pixels of the sides named; the rest of
    // the panel shows its colour.
    void lines_data()
    {
        QTest::addColumn<TLineBorders>("borders");
        QTest::addColumn<QList<QPoint>>("lined");
        QTest::addColumn<QList<QPoint>>("plain");
        // Points are for the 20 x 10 panel made in lines(), so 19 and 9 are the last column and
        // row. For each named side, the plain list has a pixel one step inside it, which catches a
        // line two pixels thick.
        QTest::newRow("none") << TLineBorders{} << QList<QPoint>{} << QList<QPoint>{{0, 0}, {19, 0}, {0, 9}, {19, 9}, {10, 5}};
        QTest::newRow("top") << TLineBorders{lbTop} << QList<QPoint>{{0, 0}, {19, 0}} << QList<QPoint>{{0, 1}, {10, 9}};
        QTest::newRow("left") << TLineBorders{lbLeft} << QList<QPoint>{{0, 0}, {0, 9}} << QList<QPoint>{{1, 5}, {19, 5}};
        QTest::newRow("right") << TLineBorders{lbRight} << QList<QPoint>{{19, 0}, {19, 9}} << QList<QPoint>{{18, 5}, {0, 5}};
        QTest::newRow("bottom") << TLineBorders{lbBottom} << QList<QPoint>{{0, 9}, {19, 9}} << QList<QPoint>{{10, 8}, {10, 0}};
        QTest::newRow("all four") << TLineBorders{lbTop, lbLeft, lbRight, lbBottom}
                                  << QList<QPoint>{{0, 0}, {19, 0}, {0, 9}, {19, 9}, {10, 0}, {0, 5}, {19, 5}, {10, 9}}
                                  << QList<QPoint>{{1, 1}, {18, 8}, {10, 5}};
    }

    void lines()
    {
        QFETCH(TLineBorders, borders);
        QFETCH(QList<QPoint>, lined);
        QFETCH(QList<QPoint>, plain);
        TLinePanel panel;
        panel.resize(20, 10);
        panel.SetColor(0xFFDBBF);
        panel.SetLineColor(0xE3B28D);
        panel.SetLineBorders(borders);
        const QImage image = Render(panel);
        for (const QPoint& p : lined)
            QCOMPARE(At(image, p.x(), p.y()), TColor(0xE3B28D));
        for (const QPoint& p : plain)
            QCOMPARE(At(image, p.x(), p.y()), TColor(0xFFDBBF));
    }

    void captionAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        // The enum travels as int, which needs no metatype declaration; captionAlignment casts it
        // back.
        QTest::newRow("left") << int(taLeftJustify);
        QTest::newRow("right") << int(taRightJustify);
        QTest::newRow("centre") << int(taCenter);
    }

    void captionAlignment()
    {
        QFETCH(int, alignment);
        TLinePanel panel;
        panel.resize(200, 40);
        panel.SetColor(clWhite);
        panel.SetFont(CaptionFont());
        panel.SetCaption(QStringLiteral("LinePanel1"));
        panel.SetAlignment(TAlignment(alignment));
        const QRect text = Find(Render(panel), clRed);
        QVERIFY(!text.isEmpty());
        // Row 20 is the middle of the 40 rows. The letters have no descenders, so their ink need
        // not be centred exactly even when the text line is.
        QVERIFY(qAbs(text.center().y() - 20) <= 3);
        if (alignment == taLeftJustify)
            QVERIFY(text.left() <= 3);
        else if (alignment == taRightJustify)
            QVERIFY(text.right() >= 195);
        else
            QVERIFY(qAbs(text.center().x() - 100) <= 3);
    }

    // Disabled: the caption once in the highlight colour one pixel down and
    // right, then in the shadow colour in place.
    void engravedCaption()
    {
        TLinePanel panel;
        panel.resize(200, 40);
        panel.SetColor(0x808000);
        panel.SetFont(CaptionFont());
        panel.SetCaption(QStringLiteral("LinePanel1"));
        panel.SetEnabled(false);
        const QImage image = Render(panel);
        QVERIFY(Find(image, clRed).isEmpty());
        const QRect light = Find(image, clBtnHighlight);
        const QRect shadow = Find(image, clBtnShadow);
        QVERIFY(!light.isEmpty() && !shadow.isEmpty());
        // The shadow copy covers much of the highlight copy, but the highlight's last row and
        // column lie one pixel beyond it and stay visible. That is why the bottom right corners
        // are compared.
        QCOMPARE(light.bottomRight() - shadow.bottomRight(), QPoint(1, 1));
    }

    void parentColor()
    {
        TLinePanel outer;
        outer.SetColor(0x123456);
        // The outer panel owns the inner one and deletes it.
        auto* inner = new TLinePanel(&outer);
        QVERIFY(inner->ParentColor());
        QCOMPARE(inner->Color(), TColor(0x123456));
        QCOMPARE(At(Render(*inner), 5, 5), TColor(0x123456));
        // Setting a colour of its own ends the inheritance, in the property as well as in the
        // painted pixels.
        inner->SetColor(0xEEEAE9);
        QVERIFY(!inner->ParentColor());
        QCOMPARE(At(Render(*inner), 5, 5), TColor(0xEEEAE9));
    }

    void borderWidthInsetsContents()
    {
        TLinePanel panel;
        panel.resize(425, 129);
        panel.SetBorderWidth(5);
        // 5 pixels go from each side: 425 - 10 = 415 and 129 - 10 = 119.
        QCOMPARE(panel.contentsRect(), QRect(5, 5, 415, 119));
    }
};

QTEST_MAIN(TestLinePanel)
#include "tst_linepanel.moc"
