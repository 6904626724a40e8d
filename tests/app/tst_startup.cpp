#include "app/SplashForm.h"
#include "app/mainForm.h"
#include "app/program.h"
#include "app/uihook.h"
#include "core/settings.h"
#include "platform/application.h"
#include "platform/label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <vector>

namespace {
// Notes when the splash window is shown and hidden, and whether the main
// window existed at the moment it was hidden.
class TSplashWatch : public QObject
{
public:
    QElapsedTimer Clock;
    qint64 ShownAt = -1;
    qint64 HiddenAt = -1;
    bool MainExistedAtHide = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == SplashDlg && event->type() == QEvent::Show && ShownAt < 0)
            ShownAt = Clock.elapsed();
        if (watched == SplashDlg && event->type() == QEvent::Hide && HiddenAt < 0) {
            HiddenAt = Clock.elapsed();
            MainExistedAtHide = mainDlg != nullptr;
        }
        return false;
    }
};
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashStaysASecondAndGoesAfterTheMainWindowIsBuilt()
    {
        TSplashWatch watch;
        watch.Clock.start();
        qApp->installEventFilter(&watch);
        bool handled = false;
        QTimer::singleShot(50, [&] { handled = true; });
        StartProgram();
        qApp->removeEventFilter(&watch);

        QVERIFY(watch.ShownAt >= 0);
        QVERIFY(watch.HiddenAt - watch.ShownAt >= 1000);
        QVERIFY(watch.MainExistedAtHide);
        QVERIFY(handled); // events are handled during the wait
        QVERIFY(!SplashDlg);
        QVERIFY(mainDlg);
        QVERIFY(!mainDlg->isVisible()); // the message loop shows it
        delete mainDlg;
        QVERIFY(!mainDlg);
    }

    void splashWindowLooks()
    {
        TSplashDlg splash;
        QCOMPARE(splash.size(), QSize(570, 330));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!splash.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
        QCOMPARE(qRound(splash.windowOpacity() * 255), 200);
    }

    void waitOutlastsAWrapOfTheTickCounter()
    {
        QElapsedTimer real;
        real.start();
        const uint32_t origin = 0xFFFFFFFFu - 300; // wraps 300 ms into the wait
        uint32_t last = 0;
        WaitHandlingEvents(1000, [&] { return last = origin + uint32_t(real.elapsed()); });
        QVERIFY(real.elapsed() >= 1000);
        QVERIFY(last < origin); // the counter did wrap
        QVERIFY(uint32_t(last - origin) >= 1000);
    }

    void mainWindowIsFixedCentredAndTitled()
    {
        TmainDlg window;
        QCOMPARE(window.size(), QSize(861, 529));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zavo Clipmill"));
        // Centred on the screen along each way that it fits; where it does
        // not (the test screen is 800 wide), its left or top edge stays in view.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        if (window.width() <= free.width())
            QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        else
            QCOMPARE(window.geometry().left(), free.left());
        if (window.height() <= free.height())
            QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
        else
            QCOMPARE(window.geometry().top(), free.top());
        QVERIFY(window.width() > free.width() || window.height() > free.height() || free.contains(window.geometry()));
    }

    // Whatever follows the program's name, the application object is made
    // from the name alone.
    void toolkitSeesTheProgramNameOnly_data()
    {
        QTest::addColumn<QStringList>("line");
        QTest::newRow("name only") << QStringList{"/opt/clipmill/clipmill"};
        QTest::newRow("toolkit options") << QStringList{"clipmill", "-reverse", "-style", "windows", "-platform", "minimal", "-stylesheet",
            "x.qss", "-qwindowtitle", "Other", "-qwindowgeometry", "10x10+0+0"};
        QTest::newRow("file names") << QStringList{"./clipmill", "/v/a.avi", "--", "-b.mpg"};
    }

    void toolkitSeesTheProgramNameOnly()
    {
        QFETCH(QStringList, line);
        std::vector<QByteArray> bytes;
        std::vector<char*> argv;
        for (const QString& word : line)
            bytes.push_back(word.toLocal8Bit());
        for (QByteArray& word : bytes)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        TToolkitArguments arguments(int(line.size()), argv.data());
        QCOMPARE(arguments.Count(), 1);
        QCOMPARE(QString::fromLocal8Bit(arguments.Values()[0]), line.front());
        QCOMPARE(arguments.Values()[1], nullptr);
    }

    // Every argument after the name is a path to open, toolkit options
    // included (as names, they find nothing and are left out).
    void commandLineNamesPaths()
    {
        std::vector<QByteArray> bytes{"clipmill", "/v/a.avi", "", "-reverse", "caf\xc3\xa9/", "--"};
        std::vector<char*> argv;
        for (QByteArray& word : bytes)
            argv.push_back(word.data());
        QCOMPARE(
            CommandLinePaths(int(argv.size()), argv.data()), (QStringList{"/v/a.avi", "-reverse", QStringLiteral("caf\u00e9/"), "--"}));
        QCOMPARE(CommandLinePaths(1, argv.data()), QStringList());
    }

    // --jobs asks for files converted at once for this start; it is no path,
    // and a value that is not 1 to the cores stops the program before its
    // window, with the reason.
    void commandLineJobs_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("jobs"); // -1: refused
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("none") << QStringList{"/v/a.avi"} << 0 << QStringList{"/v/a.avi"};
        QTest::newRow("separate value") << QStringList{"--jobs", "1", "/v/a.avi"} << 1 << QStringList{"/v/a.avi"};
        QTest::newRow("joined value") << QStringList{"/v/a.avi", "--jobs=1"} << 1 << QStringList{"/v/a.avi"};
        QTest::newRow("the most") << QStringList{QStringLiteral("--jobs=%1").arg(MostJobs())} << MostJobs() << QStringList();
        QTest::newRow("zero") << QStringList{"--jobs", "0"} << -1 << QStringList();
        QTest::newRow("more than the cores") << QStringList{QStringLiteral("--jobs=%1").arg(MostJobs() + 1)} << -1 << QStringList();
        QTest::newRow("not a number") << QStringList{"--jobs", "two"} << -1 << QStringList();
        QTest::newRow("no value") << QStringList{"/v/a.avi", "--jobs"} << -1 << QStringList{"/v/a.avi"};
        QTest::newRow("a longer word is a path") << QStringList{"--jobsx"} << 0 << QStringList{"--jobsx"};
    }

    void commandLineJobs()
    {
        QFETCH(QStringList, words);
        QFETCH(int, jobs);
        QFETCH(QStringList, paths);
        std::vector<QByteArray> bytes{"clipmill"};
        for (const QString& word : words)
            bytes.push_back(word.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& word : bytes)
            argv.push_back(word.data());
        QString error;
        QCOMPARE(CommandLineJobs(int(argv.size()), argv.data(), error), jobs);
        QCOMPARE(error.isEmpty(), jobs >= 0);
        QCOMPARE(CommandLinePaths(int(argv.size()), argv.data()), paths);
        if (jobs >= 0)
            return;
        // The program itself says so and stops, display or not.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CLIPMILL_PROGRAM), words);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY2(program.readAllStandardError().startsWith("clipmill: --jobs takes a number of files from 1 to "), qPrintable(error));
    }

    // --help prints the usage and stops before anything needs a display, as
    // --version does; it names what the program takes and the settings file.
    void helpPrintsTheUsageWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("long") << QStringList{"--help"};
        QTest::newRow("short") << QStringList{"-h"};
        QTest::newRow("then more") << QStringList{"--help", "/v/a.avi", "--jobs", "0"};
    }

    void helpPrintsTheUsageWithoutADisplay()
    {
        QFETCH(QStringList, words);
        const QString usage = QLatin1String(ProgramUsage);
        for (const char* part : {"clipmill [--jobs N] [FILE|FOLDER]...", "--help", "--version", "--jobs N",
                 "$XDG_CONFIG_HOME/clipmill/clipmill.conf", "jobs=N"})
            QVERIFY2(usage.contains(QLatin1String(part)), part);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CLIPMILL_PROGRAM), words);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.readAllStandardError(), QByteArray());
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray(ProgramUsage));
    }

    // This program's application object was made, as the program makes its
    // own, from a command line full of the toolkit's options (main below).
    void toolkitOptionsChangeNothing()
    {
        QCOMPARE(QCoreApplication::arguments().size(), 1);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0);
        TmainDlg window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowHandle()->title(), QStringLiteral("Zavo Clipmill"));
        QVERIFY(window.width() > 10);
    }

    void updateLinkShowsTheSystemHand()
    {
        TmainDlg window;
        QCOMPARE(window.lbUpdate->cursor().shape(), Qt::PointingHandCursor);
        // Sized to its text, its right edge kept where the window puts it.
        QCOMPARE(window.lbUpdate->geometry().left() + window.lbUpdate->width(), 844);
    }
};

int main(int argc, char** argv)
{
    InstallHandCursor();
    char reverse[] = "-reverse", style[] = "-style", windows[] = "windows", platform[] = "-platform", minimal[] = "minimal",
         stylesheet[] = "-stylesheet", sheet[] = "/nonexistent.qss", title[] = "-qwindowtitle", other[] = "Other";
    std::vector<char*> line{argv[0], reverse, style, windows, platform, minimal, stylesheet, sheet, title, other, nullptr};
    TToolkitArguments arguments(int(line.size()) - 1, line.data());
    TApplication app(arguments.Count(), arguments.Values());
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
