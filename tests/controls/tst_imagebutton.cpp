/*
 * Checks which picture TImageButton shows, where it puts it, when it reads it and which mouse
 * actions count as a click. Every look gets its own solid colour, so Look can paint the button
 * into an image and tell from one pixel which picture was chosen. Most tests call the mouse
 * handlers directly and paint between steps, since clicks and the pressed flag depend on where the
 * picture was last placed. The last test sends mouse events to a button in a shown window instead.
 */
#include "controls/imagebutton.h"

#include <QtTest>

namespace {

// Pictures are one flat colour, so any pixel of a painted one identifies it.
QImage Solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Paints the button over a white background and names the look by the
// colour at the picture's top-left pixel.
QString Look(TImageButton& button)
{
    // 40 by 40 leaves room for the 20 by 10 pictures even when a pressed one is shifted by 2.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    button.Paint(canvas);
    // Read after Paint, so the rectangle belongs to the look just drawn. An empty one means no
    // picture was shown.
    const TRect r = button.PictureRect();
    if (r.IsEmpty())
        return QStringLiteral("none");
    const QColor c = image.pixelColor(r.Left, r.Top);
    if (c == Qt::red)
        return QStringLiteral("normal");
    if (c == Qt::green)
        return QStringLiteral("over");
    if (c == Qt::blue)
        return QStringLiteral("down");
    if (c == Qt::gray)
        return QStringLiteral("disable");
    // An unexpected colour comes back as its hex name, for example "#ffffff" for bare background,
    // so a failed comparison shows what was really painted.
    return c.name();
}

} // namespace

class TestImageButton : public QObject
{
    Q_OBJECT

private:
    // Bit flags, so a row can drop one picture from the full set: 15 & ~pOver is 13, the other
    // three.
    enum Picture { pNormal = 1, pOver = 2, pDown = 4, pDisable = 8 };

    // With readers, the looks other than the normal one are read when shown.
    static void Load(TImageButton& b, int pictures, bool readers = false)
    {
        // The setters are overloaded for an image and for a reader. The two member pointer types
        // select the overload, which is why callers pass the same name twice.
        const auto set
            = [&](void (TImageButton::*held)(const QImage&), void (TImageButton::*read)(TImageButton::TPictureReader), QColor color) {
                  // The colour is captured by value because the reader may run long after Load has
                  // returned.
                  if (readers)
                      (b.*read)([color] { return Solid(20, 10, color); });
                  else
                      (b.*held)(Solid(20, 10, color));
              };
        // The normal look is given as an image even when readers is true.
        if (pictures & pNormal)
            b.SetImage(Solid(20, 10, Qt::red));
        if (pictures & pOver)
            set(&TImageButton::SetImageOver, &TImageButton::SetImageOver, Qt::green);
        if (pictures & pDown)
            set(&TImageButton::SetImageDown, &TImageButton::SetImageDown, Qt::blue);
        if (pictures & pDisable)
            set(&TImageButton::SetImageDisable, &TImageButton::SetImageDisable, Qt::gray);
    }

private Q_SLOTS:
    void defaults()
    {
        TImageButton b;
        QVERIFY(b.UseDown());
        QVERIFY(b.Enabled());
        QVERIFY(b.Image().isNull() && b.ImageOver().isNull() && b.ImageDown().isNull() && b.ImageDisable().isNull());
        QVERIFY(b.PictureRect().IsEmpty());
    }

    void looks_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("useDown");
        QTest::addColumn<QString>("look");
        QTest::addColumn<QPoint>("origin");
        // The full set; rows with a missing picture show which look stands in for it.
        const int all = pNormal | pOver | pDown | pDisable;
        QTest::newRow("normal") << all << true << false << false << true << "normal" << QPoint(0, 0);
        QTest::newRow("hover") << all << true << true << false << true << "over" << QPoint(0, 0);
        QTest::newRow("hover without ImageOver shows normal")
            << (all & ~pOver) << true << true << false << true << "normal" << QPoint(0, 0);
        // The shift is tied to UseDown, not to the down picture: the next row shows the same
        // picture at the origin.
        QTest::newRow("pressed moves by 2 with UseDown") << all << true << true << true << true << "down" << QPoint(2, 2);
        QTest::newRow("pressed stays put without UseDown") << all << true << false << true << false << "down" << QPoint(0, 0);
        // Without a down picture the button falls back to the over look, although the mouse is not
        // hovering in this row.
        QTest::newRow("pressed without ImageDown shows over") << (all & ~pDown) << true << false << true << false << "over" << QPoint(0, 0);
        // A disabled button ignores the pressed state for its place too: no shift, even with
        // UseDown on.
        QTest::newRow("disabled beats pressed and hover") << all << false << true << true << true << "disable" << QPoint(0, 0);
        // Unlike the other looks, a missing disabled picture has no fallback; the normal picture
        // is not used.
        QTest::newRow("disabled without picture shows nothing")
            << (all & ~pDisable) << false << true << false << true << "none" << QPoint(0, 0);
    }

    void looks()
    {
        QFETCH(int, pictures);
        QFETCH(bool, enabled);
        QFETCH(bool, hover);
        QFETCH(bool, pressed);
        QFETCH(bool, useDown);
        QFETCH(QPoint, origin);
        // Every row runs twice, once with held images and once with readers. How a picture is
        // supplied must not change the look or its place.
        for (const bool readers : {false, true}) {
            TImageButton b;
            Load(b, pictures, readers);
            b.SetEnabled(enabled);
            b.SetUseDown(useDown);
            if (hover)
                b.MouseEnter();
            if (pressed)
                b.MouseDown(mbLeft, {}, 0, 0);
            // Look paints first, so the PictureRect checks below see the rectangle for this state.
            QTEST(Look(b), "look");
            QCOMPARE(QPoint(b.PictureRect().Left, b.PictureRect().Top), origin);
            // Right and Bottom are exclusive: a 20 by 10 picture at (2, 2) gives Rect(2, 2, 22,
            // 12). With nothing shown there is no size to compare.
            if (Look(b) != QLatin1String("none"))
                QCOMPARE(b.PictureRect(), Rect(origin.x(), origin.y(), origin.x() + 20, origin.y() + 10));
        }
    }

    // A look given by a reader is read when the button takes it, kept while
    // it shows, and let go once the button shows another.
    void readLooksAreHeldOnlyWhileShown()
    {
        TImageButton b;
        b.SetImage(Solid(20, 10, Qt::red));
        // Counts how often the button calls the reader; the checks below depend on this number
        // more than on the looks.
        int reads = 0;
        b.SetImageOver([&] {
            ++reads;
            return Solid(20, 10, Qt::green);
        });
        QCOMPARE(Look(b), QStringLiteral("normal"));
        // Painting the normal look must not touch the reader of another one.
        QCOMPARE(reads, 0);
        b.MouseEnter();
        QCOMPARE(Look(b), QStringLiteral("over"));
        QCOMPARE(Look(b), QStringLiteral("over"));
        // Two paints in a row, one read: the picture is kept while its look stays on show.
        QCOMPARE(reads, 1);
        b.MouseLeave();
        QCOMPARE(Look(b), QStringLiteral("normal"));
        b.MouseEnter();
        QCOMPARE(Look(b), QStringLiteral("over"));
        // Painting the normal look in between dropped the picture, so hovering again costs a
        // second read.
        QCOMPARE(reads, 2);
        // Let go at the first paint of another look; asked for, read again.
        b.MouseLeave();
        QCOMPARE(Look(b), QStringLiteral("normal"));
        QCOMPARE(reads, 2);
        // The getter returns a picture even while another look shows, by calling the reader a
        // third time.
        QVERIFY(!b.ImageOver().isNull());
        QCOMPARE(reads, 3);
    }

    // Each row is a sequence of handler calls, with a paint after every one
    // as the real window would do: "e" enter, "l" leave, "dL"/"dR" press,
    // "m x y" move, "uL x y"/"uR x y"/"uM x y" release.
    void clicks_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("useDown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        // A click depends on where the left button is released, not on an earlier press.
        QTest::newRow("release inside without a press clicks") << QStringList{"uL 5 5"} << false << true << 1;
        QTest::newRow("press and release click once") << QStringList{"dL", "uL 5 5"} << false << true << 1;
        QTest::newRow("right release does not click") << QStringList{"dR", "uR 5 5"} << false << true << 0;
        QTest::newRow("middle release does not click") << QStringList{"uM 5 5"} << false << true << 0;
        QTest::newRow("disabled never clicks") << QStringList{"dL", "uL 5 5"} << false << false << 0;
        // The pictures are 20 wide, so x = 30 lies outside.
        QTest::newRow("release outside does not click") << QStringList{"dL", "m 30 5", "uL 30 5"} << false << true << 0;
        // Moving out ends the press and moving back does not restore it, yet the release still
        // clicks because it lands on the picture.
        QTest::newRow("moving back and releasing over it clicks") << QStringList{"dL", "m 30 5", "m 5 5", "uL 5 5"} << false << true << 1;
        QTest::newRow("forwarded label click at the origin") << QStringList{"e", "dL", "uL 0 0", "l"} << false << true << 1;
        // The paint after the press moves the picture to (2, 2), so a release at (0, 0) falls
        // outside it. The row above has UseDown off, and there the same point hits.
        QTest::newRow("forwarded release misses a picture moved by UseDown") << QStringList{"e", "dL", "uL 0 0"} << true << true << 0;
    }

    void clicks()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, useDown);
        QFETCH(bool, enabled);
        TImageButton b;
        Load(b, pNormal | pOver | pDown | pDisable);
        b.SetUseDown(useDown);
        b.SetEnabled(enabled);
        int clicks = 0;
        TObject* sender = nullptr;
        b.OnClick = [&](TObject* s) {
            ++clicks;
            sender = s;
        };
        // A first paint places the picture before any step is tested against it.
        Look(b);
        for (const QString& step : steps) {
            // "uL 30 5" becomes the operation "uL" with x "30" and y "5".
            const QStringList part = step.split(QLatin1Char(' '));
            const QString op = part[0];
            // The last letter names the button. Operations without one, such as "e", get mbLeft
            // but never use it.
            const TMouseButton button = op.endsWith(QLatin1Char('R')) ? mbRight : op.endsWith(QLatin1Char('M')) ? mbMiddle : mbLeft;
            if (op == QLatin1String("e"))
                b.MouseEnter();
            else if (op == QLatin1String("l"))
                b.MouseLeave();
            else if (op.startsWith(QLatin1Char('d')))
                b.MouseDown(button, {}, 0, 0);
            else if (op == QLatin1String("m"))
                b.MouseMove({}, part[1].toInt(), part[2].toInt());
            else
                b.MouseUp(button, {}, part[1].toInt(), part[2].toInt());
            Look(b);
        }
        QTEST(clicks, "clicks");
        // The sender is still null when no click was expected, so it is checked only after one.
        if (clicks)
            QCOMPARE(sender, static_cast<TObject*>(&b));
        // Holds for every row, whether the press ended by release, by moving out, or never began.
        QVERIFY(!b.Pressed());
    }

    void pressedFlag()
    {
        TImageButton b;
        Load(b, pNormal | pOver | pDown);
        // Keeps the picture at the origin while pressed, so (3, 3) stays inside it and (25, 3)
        // outside.
        b.SetUseDown(false);
        Look(b);
        b.MouseEnter();
        // The right button sets the pressed flag as well, though it never clicks.
        b.MouseDown(mbRight, {}, 3, 3);
        QVERIFY(b.Pressed());
        b.MouseLeave(); // leaving keeps the pressed flag
        QVERIFY(b.Pressed());
        QCOMPARE(Look(b), QStringLiteral("down"));
        b.MouseMove({}, 25, 3);
        QVERIFY(!b.Pressed());
        b.MouseMove({}, 3, 3); // coming back does not press again
        QVERIFY(!b.Pressed());
        // Moving back over the picture brings back neither the press nor the hover look; hovering
        // needs MouseEnter again.
        QCOMPARE(Look(b), QStringLiteral("normal"));
    }

    void pictureWritesCopy()
    {
        TImageButton b;
        QImage picture = Solid(4, 4, Qt::red);
        b.SetImage(picture);
        // Recolours the caller's image after it was handed over; the button must still hold red.
        picture.fill(Qt::blue);
        QCOMPARE(b.Image().pixelColor(0, 0), QColor(Qt::red));
        // A null image removes the picture.
        b.SetImage(QImage());
        QVERIFY(b.Image().isNull());
    }

    // The real mouse goes through the same handlers.
    void realMouse()
    {
        QWidget window;
        window.resize(100, 100);
        auto* b = new TImageButton(&window);
        // The button is larger than its 20 by 10 picture, so (30, 30) below is on the widget but
        // off the picture.
        b->setGeometry(10, 10, 40, 40);
        Load(*b, pNormal | pOver | pDown);
        b->SetUseDown(false);
        int clicks = 0;
        b->OnClick = [&](TObject*) { ++clicks; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The events below are aimed at the picture, so wait until it has been placed.
        QTRY_VERIFY(!b->PictureRect().IsEmpty());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 1);
        QTest::mouseClick(b, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 1);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(b->Pressed());
        QTest::mouseMove(b, QPoint(30, 30));
        // Retries while the event loop runs, as the move may not have been handled yet.
        QTRY_VERIFY(!b->Pressed());
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(30, 30));
        // The release reaches the button but lands off the picture, so the count stays at 1.
        QCOMPARE(clicks, 1);
    }
};

// Supplies main and runs the private slots; Load and the Picture flags sit in a plain private
// section, so they are not taken for tests.
QTEST_MAIN(TestImageButton)
#include "tst_imagebutton.moc"
