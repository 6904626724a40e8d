// The compiled-in pictures: every one present under :/art/, at its size, in its
// format, with clean alpha, and drawn the way the windows rely on.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtTest>

namespace {

QImage Load(const QString& name)
{
    return QImage(QStringLiteral(":/art/") + name).convertToFormat(QImage::Format_ARGB32);
}

bool IsGrey(QRgb px, int tolerance)
{
    return qAbs(qRed(px) - qGreen(px)) <= tolerance && qAbs(qGreen(px) - qBlue(px)) <= tolerance;
}

// Where the white sign of a status picture is widest across the given axis, and
// how far it reaches along it: an arrow's head is its widest part.
struct SignShape
{
    int widestAt = -1; // row (or column) with the most white pixels
    int extent = 0; // rows (or columns) that hold any
};

SignShape Measure(const QImage& img, bool rows)
{
    SignShape shape;
    int most = 0;
    for (int a = 0; a < 16; ++a) {
        int count = 0;
        for (int b = 0; b < 16; ++b) {
            const QRgb px = rows ? img.pixel(b, a) : img.pixel(a, b);
            if (qAlpha(px) == 255 && qRed(px) > 230 && qGreen(px) > 230 && qBlue(px) > 230)
                ++count;
        }
        if (count > 0)
            ++shape.extent;
        if (count > most) {
            most = count;
            shape.widestAt = a;
        }
    }
    return shape;
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("alpha");
        for (const char* button : {"add", "convert", "stop", "support"})
            for (const char* look : {"normal", "hover", "pressed", "disabled"}) {
                const QString name = QStringLiteral("btn_%1_%2.png").arg(QLatin1String(button), QLatin1String(look));
                QTest::newRow(qPrintable(name)) << name << QSize(112, 101) << QByteArray("png") << true;
            }
        for (const char* look : {"normal", "hover", "pressed"}) {
            const QString name = QStringLiteral("tab_%1.png").arg(QLatin1String(look));
            QTest::newRow(qPrintable(name)) << name << QSize(66, 29) << QByteArray("png") << true;
        }
        QTest::newRow("image1") << "image1.png" << QSize(400, 200) << QByteArray("png") << true;
        QTest::newRow("image2") << "image2.png" << QSize(6, 21) << QByteArray("png") << true;
        QTest::newRow("image3") << "image3.png" << QSize(11, 11) << QByteArray("png") << true;
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("status_%1.png").arg(i);
            QTest::newRow(qPrintable(name)) << name << QSize(16, 16) << QByteArray("png") << true;
        }
        QTest::newRow("list_background") << "list_background.bmp" << QSize(256, 256) << QByteArray("bmp") << false;
        QTest::newRow("folder_plus_32") << "folder_plus_32.png" << QSize(32, 32) << QByteArray("png") << true;
        QTest::newRow("folder_16") << "folder_16.png" << QSize(16, 16) << QByteArray("png") << true;
        QTest::newRow("splash") << "splash.jpg" << QSize(570, 330) << QByteArray("jpeg") << false;
        for (int size : {16, 24, 32, 48, 64, 72, 96, 128, 256}) {
            const QString name = QStringLiteral("icon_%1.png").arg(size);
            QTest::newRow(qPrintable(name)) << name << QSize(size, size) << QByteArray("png") << true;
        }
    }

    void everyPicture()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(bool, alpha);
        QImageReader reader(QStringLiteral(":/art/") + name);
        // The format is told by the data, not by the name.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        const QImage img = reader.read();
        QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(img.size(), size);
        QCOMPARE(img.hasAlphaChannel(), alpha);
        if (!alpha)
            return;
        // Clean alpha: something is transparent and something is not, and a
        // transparent pixel carries no stray colour that scaling could bleed in.
        const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        int clear = 0, strongest = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb px = argb.pixel(x, y);
                if (qAlpha(px) == 0) {
                    ++clear;
                    QCOMPARE(px & 0xffffffu, 0u);
                }
                strongest = qMax(strongest, qAlpha(px));
            }
        if (name != QLatin1String("image2.png"))
            QVERIFY(clear > 0);
        QVERIFY(strongest >= 128);
    }

    void toolButtonsLeaveTheCaptionBandCalmAndGreyWhenDisabled()
    {
        for (const char* button : {"add", "convert", "stop", "support"}) {
            const QImage normal = Load(QStringLiteral("btn_%1_normal.png").arg(QLatin1String(button)));
            const QImage disabled = Load(QStringLiteral("btn_%1_disabled.png").arg(QLatin1String(button)));
            // The caption label is drawn over y 80..98 of the button.
            for (int y = 80; y < 99; ++y)
                for (int x = 0; x < normal.width(); ++x) {
                    QVERIFY2(qAlpha(normal.pixel(x, y)) < 48, button);
                    QVERIFY2(qAlpha(disabled.pixel(x, y)) < 48, button);
                }
            // Grey wherever it shows (faint edge pixels lose their hue to rounding).
            for (int y = 0; y < disabled.height(); ++y)
                for (int x = 0; x < disabled.width(); ++x)
                    if (qAlpha(disabled.pixel(x, y)) >= 32)
                        QVERIFY2(IsGrey(disabled.pixel(x, y), 8),
                            qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                           .arg(QLatin1String(button))
                                           .arg(x)
                                           .arg(y)
                                           .arg(disabled.pixel(x, y), 8, 16)));
            // The corners show the window behind the normal look.
            QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(normal.pixel(111, 100)), 0);
        }
    }

    void statusPicturesPointTheWayOfTheirStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("vertical"); // the sign lies along the vertical axis
        QTest::addColumn<int>("head"); // -1: head before the centre, 1: after, 0: no head
        QTest::newRow("waiting: down") << 0 << true << 1;
        QTest::newRow("converting: right") << 1 << false << 1;
        QTest::newRow("done: up") << 2 << true << -1;
        QTest::newRow("failed: minus") << 3 << true << 0;
    }

    void statusPicturesPointTheWayOfTheirStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, vertical);
        QFETCH(int, head);
        const QImage img = Load(QStringLiteral("status_%1.png").arg(status));
        const SignShape along = Measure(img, vertical);
        const SignShape across = Measure(img, !vertical);
        if (head == 0) {
            // A flat bar: long across, thin along.
            QVERIFY(along.extent <= 3);
            QVERIFY(across.extent >= 6);
        } else {
            QVERIFY(along.extent >= 7);
            QCOMPARE(along.widestAt < 8 ? -1 : 1, head);
        }
        // A green button on a transparent ground.
        const QRgb body = img.pixel(3, 11);
        QVERIFY(qGreen(body) > qRed(body) + 40 && qGreen(body) > qBlue(body) + 40);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(img.pixel(15, 15)), 0);
    }

    void listBackgroundIsA24BitBitmapOnTheListColour()
    {
        QFile file(QStringLiteral(":/art/list_background.bmp"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(30);
        QCOMPARE(head.left(2), QByteArray("BM"));
        QCOMPARE(int(uchar(head[28])) | int(uchar(head[29])) << 8, 24);
        // The top and left edges meet the list's rows, so they are the list's own colour.
        const QImage img = Load(QStringLiteral("list_background.bmp"));
        const QRgb listGrey = qRgb(233, 234, 238);
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(img.pixel(i, 0), listGrey);
            QCOMPARE(img.pixel(0, i), listGrey);
        }
        // Pale: nowhere far from that colour.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                QVERIFY(qAbs(qGray(img.pixel(x, y)) - qGray(listGrey)) < 40);
    }

    // The picture for screens of twice the density is drawn at that density
    // (finer outlines), not the ordinary one enlarged.
    void twiceDensityIsDrawnNotEnlarged()
    {
        const QImage plain = Load(QStringLiteral("folder_16.png")).convertToFormat(QImage::Format_ARGB32);
        const QImage fine = Load(QStringLiteral("folder_16@2x.png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(fine.size(), plain.size() * 2);
        const QImage enlarged = plain.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        int same = 0, shown = 0;
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x) {
                if (qAlpha(fine.pixel(x, y)) == 0 && qAlpha(enlarged.pixel(x, y)) == 0)
                    continue;
                ++shown;
                same += fine.pixel(x, y) == enlarged.pixel(x, y);
            }
        QVERIFY2(same < shown * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(same).arg(shown)));
    }

    void splashIsBlue()
    {
        const QImage img = Load(QStringLiteral("splash.jpg"));
        qint64 r = 0, b = 0;
        for (int y = 0; y < img.height(); y += 5)
            for (int x = 0; x < img.width(); x += 5) {
                r += qRed(img.pixel(x, y));
                b += qBlue(img.pixel(x, y));
            }
        QVERIFY(b > 2 * r);
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
