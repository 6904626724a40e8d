/*
 * Checks how the list box paints a row: picture position, text position and colours for each
 * state. Most tests call PaintItem on an image of their own through RenderItem(), which gives
 * exact pixels without showing a widget. The last one grabs the widget itself to show that its
 * rows come out the same way. Setup() must run first, as it fixes the sizes and colours the
 * expected numbers are built on.
 */
#include "controls/MyListBox.h"

#include "support/pixels.h"

#include <QtTest>

namespace {

// A plain green square. No other colour in these tests equals it, so searching for the green finds
// exactly the picture's rectangle.
QImage Picture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(0, 160, 0));
    return image;
}

TFont ListFont()
{
    TFont f;
    f.Name = QStringLiteral("Liberation Sans");
    f.Height = 16;
    f.Color = RGB(147, 121, 121);
    return f;
}

// A list box as the dialogs set it up.
void Setup(TMyListBox& box, int itemHeight, int pictureSize)
{
    // Without a frame the first row starts at y = 0 of the grabbed widget, which widgetPaintsRows
    // counts on.
    box.setFrameShape(QFrame::NoFrame);
    box.resize(415, 119);
    box.SetColor(clWhite);
    box.SetFont(ListFont());
    box.SetItemHeight(itemHeight);
    box.SetImageList({Picture(pictureSize)});
    box.SetImageIndex(0);
    box.SetItems({QStringLiteral("Lecture.avi"), QStringLiteral("Lesson.avi")});
}

QImage RenderItem(TMyListBox& box, int index, TOwnerDrawState state)
{
    QImage image(415, box.ItemHeight(), QImage::Format_RGB32);
    // Magenta is no colour the list uses, so a pixel the row fails to paint shows up in the
    // comparisons.
    image.fill(Qt::magenta);
    TCanvas canvas(&image);
    box.PaintItem(canvas, index, Rect(0, 0, image.width(), image.height()), state);
    return image;
}

} // namespace

class TestMyListBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureOffset_data()
    {
        QTest::addColumn<int>("itemHeight");
        QTest::addColumn<int>("pictureSize");
        QTest::addColumn<int>("top");
        // The picture is centred with whole-number division: (35 - 32) / 2 = 1 and (35 - 16) / 2 =
        // 9. A picture taller than its row gets a negative offset, (20 - 32) / 2 = -6.
        QTest::newRow("dialogs: 35 and 32") << 35 << 32 << 1;
        QTest::newRow("35 and 16") << 35 << 16 << 9;
        QTest::newRow("picture taller than the row") << 20 << 32 << -6;
    }

    void pictureOffset()
    {
        QFETCH(int, itemHeight);
        QFETCH(int, pictureSize);
        QFETCH(int, top);
        TMyListBox box;
        Setup(box, itemHeight, pictureSize);
        const QImage image = RenderItem(box, 0, {});
        const QRect picture = Find(image, RGB(0, 160, 0), image.rect());
        QCOMPARE(picture.left(), 4);
        // What sticks out of the row is cut off by the image. For 20 and 32 the visible part runs
        // from row 0 to min(-6 + 32, 20) - 1 = 19.
        QCOMPARE(picture.top(), std::max(top, 0));
        QCOMPARE(picture.bottom(), std::min(top + pictureSize, itemHeight) - 1);
        // The text starts after the picture and a gap of 4.
        const QRect text = Find(image, RGB(147, 121, 121), image.rect());
        QVERIFY(!text.isEmpty());
        // For a picture of 32 the text area begins at 4 + 32 + 4 = 40. Up to 3 more columns are
        // allowed, as a letter's ink need not start at its very edge.
        QVERIFY(text.left() >= 4 + pictureSize + 4);
        QVERIFY(text.left() <= pictureSize + 8 + 3);
    }

    void states_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("text");
        const uint violet = RGB(181, 178, 255), blue = RGB(0, 0, 255);
        QTest::newRow("plain") << false << false << uint(RGB(255, 255, 255)) << uint(RGB(147, 121, 121));
        QTest::newRow("selected") << true << false << violet << blue;
        // Focus alone is enough for the highlight; the row need not be selected as well.
        QTest::newRow("focused, not selected") << false << true << violet << blue;
        QTest::newRow("selected and focused") << true << true << violet << blue;
    }

    void states()
    {
        QFETCH(bool, selected);
        QFETCH(bool, focused);
        QFETCH(uint, background);
        QFETCH(uint, text);
        TMyListBox box;
        Setup(box, 35, 32);
        const QImage image = RenderItem(box, 1, {selected, focused});
        // The first and last pixel of the row prove that the background fills it fully; (300, 17)
        // lies to the right of picture and text.
        QCOMPARE(At(image, 0, 0), TColor(background));
        QCOMPARE(At(image, 414, 34), TColor(background));
        QCOMPARE(At(image, 300, 17), TColor(background));
        QVERIFY(!Find(image, text, image.rect()).isEmpty());
    }

    void emptyRowTakesListColour()
    {
        TMyListBox box;
        Setup(box, 35, 32);
        box.SetColor(0xEEEAE9);
        // Index -1 stands for no row. The state says focused, yet the list's own colour must win
        // over the violet highlight.
        const QImage image = RenderItem(box, -1, {false, true});
        QCOMPARE(At(image, 0, 0), TColor(0xEEEAE9));
        QCOMPARE(At(image, 200, 20), TColor(0xEEEAE9));
    }

    // The widget draws its rows through the same code.
    void widgetPaintsRows()
    {
        TMyListBox box;
        Setup(box, 35, 32);
        box.setCurrentRow(1);
        // Converted to the format RenderItem uses, since a grab may come in another one.
        const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The second row begins at y = 35, so its picture is at 35 + 1 = 36. Point (300, 50) is
        // inside that current row, while y = 100 is below both rows, which end at 70.
        QCOMPARE(Find(image, RGB(0, 160, 0), QRect(0, 0, 100, 35)).topLeft(), QPoint(4, 1));
        QCOMPARE(Find(image, RGB(0, 160, 0), QRect(0, 35, 100, 35)).topLeft(), QPoint(4, 36));
        QCOMPARE(At(image, 300, 50), RGB(181, 178, 255));
        QCOMPARE(At(image, 300, 100), TColor(0xFFFFFF));
        QCOMPARE(box.Items(), QStringList({QStringLiteral("Lecture.avi"), QStringLiteral("Lesson.avi")}));
    }
};

QTEST_MAIN(TestMyListBox)
#include "tst_mylistbox.moc"
