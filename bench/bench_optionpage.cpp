// The option page.
//  (a) In process: the main window with one selected row, the Option tab
//      clicked: from the click until the page is painted, each round in a
//      fresh window (the first is the cold one), target < 50 ms; and a
//      setting changed: until the command line shows the new words and is
//      painted, target within one frame (16.7 ms).
//  (b) Whole process, in turns: the real window program started on its own
//      display server, its resident size 3 s after its window is mapped,
//      with the page never opened, beside the same program whose page is
//      opened (xdotool clicks the tab) -- the page is made only when opened,
//      so the first must equal a build without it; target: within 1 %.
//  (c) Whole process: the real window program on a display server of the
//      benchmark's own, its Option tab clicked through the server's test
//      extension, until the page's first label shows on the screen, each
//      round a fresh start (the first is the cold one), target < 50 ms.
// Prints figures; never fails on them.
// Usage: bench_optionpage [--rounds N]

#include "app/mainForm.h"
#include "app/optionpage.h"
#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/imagebutton.h"
#include "core/programfolder.h"
#include "list/treeManager.h"
#include "median.h"
#include "platform/VirtualTrees.h"
#include "windowwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void PrintRange(const char* what, const std::vector<double>& values, const char* unit)
{
    if (values.empty())
        return;
    std::printf("  %-44s cold %8.2f %s, median of the rest %8.2f %s (n=%zu)\n", what, values.front(), unit,
        Median(std::vector<double>(values.begin() + (values.size() > 1 ? 1 : 0), values.end())), unit, values.size());
}

// (c): the click on the tab to the page's first label on the screen.
int OpenWholeProcess(const QString& Program, const QString& Home, int Rounds)
{
    std::printf("(c) whole process: click on the Option tab to the page on the screen, %d starts\n", Rounds);
    std::vector<double> open;
    for (int round = 0; round < Rounds; ++round) {
        TDisplay x;
        std::string error;
        if (!x.Start(error)) {
            std::printf("  skipped: %s\n", error.c_str());
            return 0;
        }
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view value(*entry);
            if (!value.starts_with("DISPLAY=") && !value.starts_with("QT_QPA_PLATFORM=") && !value.starts_with("WAYLAND_DISPLAY=")
                && !value.starts_with("XDG_"))
                env.emplace_back(value);
        }
        const std::string home = Home.toStdString();
        env.push_back("DISPLAY=" + x.Display);
        env.push_back("XDG_CONFIG_HOME=" + home);
        env.push_back("XDG_STATE_HOME=" + home);
        TChild child = Spawn({Program.toStdString()}, env, home + "/program.log");
        const TDisplay::TTop* window = nullptr;
        for (const double deadline = Now() + 30; !window && Now() < deadline && !child.Poll();) {
            x.Wait(0.01);
            x.Drain();
            window = x.Find("Zavo Clipmill", 861, 529);
        }
        // The window drawn and idle before the click, as a person's would be.
        const double settled = Now() + 1.5;
        while (window && Now() < settled) {
            x.Wait(0.01);
            x.Drain();
        }
        // The page's first label, left of its first field; the list there is plain ground.
        constexpr int LabelX = 26, LabelY = 189, LabelWidth = 80, LabelHeight = 16, Ink = 15;
        if (!window || x.Inked(window->Window, LabelX, LabelY, LabelWidth, LabelHeight, Ink)) {
            std::printf("  round %d: %s\n", round, window ? "the list area shows ink before the click" : "no window");
            child.Kill();
            continue;
        }
        const double clicked = Now();
        x.Click(window->Window, 122, 165);
        double shown = -1;
        for (const double deadline = clicked + 5; shown < 0 && Now() < deadline;) {
            x.Drain();
            if (x.Inked(window->Window, LabelX, LabelY, LabelWidth, LabelHeight, Ink))
                shown = Now();
            else
                usleep(500);
        }
        child.Kill();
        if (shown >= 0)
            open.push_back((shown - clicked) * 1000);
        else
            std::printf("  round %d: the page did not show within 5 s\n", round);
    }
    PrintRange("click to the page on the screen", open, "ms");
    if (!open.empty())
        std::printf("  target: open < 50 ms: %s\n", open.front() < 50 && Median(open) < 50 ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(2, atoi(argv[i + 1]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), QCoreApplication::applicationDirPath() + "/command");

    std::printf("(a) in process, %d rounds\n", rounds);
    std::vector<double> open;
    std::vector<double> preview;
    for (int round = 0; round < rounds; ++round) {
        auto form = std::make_unique<TmainDlg>();
        TItemData item;
        item.FileName = QStringLiteral("/tmp/clip.mp4");
        form->VirtualStringTree1->SetSelected(MakeItemNode(form->VirtualStringTree1, item), true);
        form->show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        form->btnOption->Click();
        form->LinePanel2->repaint();
        open.push_back(clock.nsecsElapsed() / 1e6);

        TOptionPage* page = form->LinePanel2->findChild<TOptionPage*>();
        const QString before = page->mmCommand->toPlainText();
        clock.restart();
        page->cbQuality->setCurrentIndex(round % 2 ? 0 : 4);
        page->mmCommand->repaint();
        preview.push_back(clock.nsecsElapsed() / 1e6);
        if (page->mmCommand->toPlainText() == before)
            std::printf("  the command line did not change\n");
    }
    PrintRange("open the page (click to painted)", open, "ms");
    PrintRange("change a setting (to command painted)", preview, "ms");
    std::printf("  target: open < 50 ms: %s; preview within one frame (16.7 ms): %s\n",
        Median(open) < 50 && open.front() < 50 ? "met" : "missed", Median(preview) < 16.7 ? "met" : "missed");

    // (b) whole process: the program as a user starts it.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist/clipmill");
    if (!QFile::exists(program) || QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("(b) skipped: needs %s, xvfb-run and xdotool\n", qPrintable(program));
        return 0;
    }
    std::printf("(b) whole process, resident size 3 s after the window is mapped, in turns\n");
    std::vector<double> closed;
    std::vector<double> opened;
    const QString script = QStringLiteral(
        "export XDG_CONFIG_HOME=%1 XDG_STATE_HOME=%1; \"%2\" & p=$!; "
        "until w=$(xdotool search --onlyvisible --name 'Zavo Clipmill' 2>/dev/null | tail -1) && [ -n \"$w\" ]; do sleep 0.05; done; "
        "if [ \"$OPEN\" = 1 ]; then eval $(xdotool getwindowgeometry --shell $w); xdotool mousemove $((X+122)) $((Y+165)) click 1; fi; "
        "sleep 3; grep VmRSS /proc/$p/status; kill $p; wait $p");
    for (int round = 0; round < std::max(3, rounds / 2); ++round) {
        for (int open_ = 0; open_ < 2; ++open_) {
            QProcess run;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            environment.insert(QStringLiteral("OPEN"), open_ ? QStringLiteral("1") : QStringLiteral("0"));
            run.setProcessEnvironment(environment);
            run.start(QStringLiteral("xvfb-run"), {"-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script.arg(config.path(), program)});
            run.waitForFinished(60000);
            const QByteArray out = run.readAllStandardOutput();
            const long kb = out.mid(out.indexOf("VmRSS:") + 6).trimmed().split(' ').value(0).toLong();
            (open_ ? opened : closed).push_back(kb / 1024.0);
        }
    }
    PrintRange("page never opened", closed, "MB");
    PrintRange("page opened", opened, "MB");
    std::printf("  the page costs %.2f MB once opened; never opened it is not made at all\n", Median(opened) - Median(closed));
    return OpenWholeProcess(program, config.path(), std::max(3, rounds / 2));
}
