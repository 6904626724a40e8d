// The windows at every scale from 1 to 3 in steps of a quarter: each start of
// the program paints every pixel of them, and the same pixels each time.
// A scale is fixed when the program starts, so each one runs in processes of
// its own: this program started again with the scale, once on a ground of one
// colour and once on another; a pixel that nothing painted shows the ground,
// or whatever a picture held before it was painted, which differs between
// the two starts.
#include "app/mainForm.h"
#include "app/uihook.h"
#include "controls/MyButtonEx.h"
#include "controls/MyListBox.h"
#include "list/ItemForm.h"
#include "list/addForm.h"
#include "platform/application.h"
#include "support/fixtures.h"

#include <QProcess>
#include <QtTest>

#include <cmath>
#include <memory>
#include <tuple>

namespace {

const char* const ChildFolder = "CLIPMILL_SCALES_OUT";
const char* const ChildGround = "CLIPMILL_SCALES_GROUND";

QImage Render(QWidget* window, const QColor& ground)
{
    const qreal ratio = window->devicePixelRatioF();
    QImage image(int(std::ceil(window->width() * ratio - 1e-6)), int(std::ceil(window->height() * ratio - 1e-6)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The device pixels the window covers whole; one it covers in part lies
    // past the window on the screen.
    return image.copy(0, 0, int(std::floor(window->width() * ratio + 1e-6)), int(std::floor(window->height() * ratio + 1e-6)));
}

// The child: paints the windows and writes what it painted.
int PaintWindows(const QString& out, const QColor& ground)
{
    TProgramFolder folder;
    if (!folder.CopyShippedCatalogue())
        return 2;
    TmainDlg main;
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 3;
    // A button with its keyboard focus mark, as a frame of its own.
    main.btnExport->setFocus(Qt::TabFocusReason);
    bool ok = Render(&main, ground).save(out + QStringLiteral("/main.png"));
    {
        TaddDlg add;
        add.ShowFiles({QStringLiteral("/home/me/Videos/holiday.avi"), QStringLiteral("/home/me/Videos/talk.mkv")});
        add.show();
        ok = QTest::qWaitForWindowExposed(&add) && Render(&add, ground).save(out + QStringLiteral("/add.png")) && ok;
    }
    {
        TItemDlg item;
        item.MyListBox1->addItem(QStringLiteral("/home/me/Videos/holiday.avi"));
        item.AddMemoLine(QStringLiteral("file name: holiday.avi"));
        item.AddMemoLine(QStringLiteral("file size: 1234 Bytes"));
        item.show();
        ok = QTest::qWaitForWindowExposed(&item) && Render(&item, ground).save(out + QStringLiteral("/item.png")) && ok;
    }
    return ok ? 0 : 4;
}

} // namespace

class TestScales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPixelPaintedAlike_data()
    {
        QTest::addColumn<QString>("scale");
        for (int quarters = 4; quarters <= 12; ++quarters)
            QTest::newRow(qPrintable(QString::number(quarters / 4.0))) << QString::number(quarters / 4.0);
    }

    void everyPixelPaintedAlike()
    {
        QFETCH(QString, scale);
        QTemporaryDir first, second;
        for (auto [dir, ground, fill] : {std::tuple{&first, "#ff00ff", "0"}, {&second, "#00ff00", "255"}}) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Under the address sanitizer every allocation is filled, and
            // with another byte in each start: a picture's pixel that nothing
            // painted then differs between the two.
            const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("max_malloc_fill_size=1073741824:malloc_fill_byte=")
                    + QLatin1String(fill));
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
            env.insert(QString::fromLatin1(ChildFolder), dir->path());
            env.insert(QString::fromLatin1(ChildGround), QString::fromLatin1(ground));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForFinished(300000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
        for (const char* window : {"main.png", "add.png", "item.png"}) {
            const QImage a(first.filePath(QLatin1String(window)));
            const QImage b(second.filePath(QLatin1String(window)));
            QVERIFY(!a.isNull());
            QCOMPARE(a.size(), b.size());
            int differ = 0;
            QPoint firstAt(-1, -1);
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y) && differ++ == 0)
                        firstAt = QPoint(x, y);
            QVERIFY2(differ == 0,
                qPrintable(QStringLiteral("%1: %2 pixels differ, the first at %3,%4")
                               .arg(QLatin1String(window))
                               .arg(differ)
                               .arg(firstAt.x())
                               .arg(firstAt.y())));
        }
    }
};

int main(int argc, char** argv)
{
    const QString out = qEnvironmentVariable(ChildFolder);
    InstallHandCursor();
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    if (!out.isEmpty())
        return PaintWindows(out, QColor(qEnvironmentVariable(ChildGround)));
    TestScales test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scales.moc"
