// The queue runner against a shell loop doing the same work, with the list
// shown: a list control of the main window's size and look, on a display
// server of the benchmark's own (Xvfb), painted as the runner changes its rows.
//  (a) 1000 items with /bin/true as the encoder: time per item, target <= 1.25x;
//  (b) 40 one-second clips through the real encoder: wall time, target <= 1.03x;
//  (c) the program's own CPU time during (b) against the encoder's, target <= 1%
//      (the display server's drawing is its own process and not counted).
// The runner and the shell loop take turns, the first of each round changing;
// the first round is shown as the cold one beside the median of the others.
// Prints figures; never fails on them.
// Usage: bench_runner [rounds]   (5 by default; at least 2)
// Without Xvfb, or with QT_QPA_PLATFORM set by the caller, the list is shown
// on that platform instead, and the first line says so.

#include "controls/look.h"
#include "core/commandManager.h"
#include "core/programfolder.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/fonts.h"

#include "machine.h"
#include "median.h"
#include "shellscript.h"
#include "xserver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
int Rounds = 5;

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

struct TCpu
{
    double Self = 0;
    double Children = 0;
    double SelfSystem = 0;

    static TCpu Now()
    {
        rusage self{};
        rusage children{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        return {Seconds(self.ru_utime) + Seconds(self.ru_stime), Seconds(children.ru_utime) + Seconds(children.ru_stime),
            Seconds(self.ru_stime)};
    }
};

// The figures of the rounds after the first.
std::vector<double> Warm(const std::vector<double>& values)
{
    return values.size() > 1 ? std::vector<double>(values.begin() + 1, values.end()) : values;
}

// Seconds a shell takes to run the given command lines one after another.
double ShellLoop(const QString& folder, const std::vector<std::vector<std::string>>& commands)
{
    QByteArray script;
    for (const auto& words : commands) {
        for (const std::string& word : words)
            script += ShellQuoted(word) + ' ';
        script += "</dev/null >/dev/null 2>&1\n";
    }
    const QString path = folder + QStringLiteral("loop.sh");
    WriteFile(path, script);
    QElapsedTimer clock;
    clock.start();
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {path});
    shell.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e9;
}

// The main window's list: its size, rows, font and colours, its rows drawn by
// the same handlers, shown on the screen.
struct TRunner
{
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();
    std::unique_ptr<TTreeManager> Manager;
    std::vector<std::vector<std::string>> Commands;
    int Failed = 0;

    TRunner()
    {
        Tree->SetNodeDataType(TNodeDataType::Of<TItemNodeData>());
        Tree->resize(828, 249);
        Tree->Header.Columns = {{700}, {100}};
        Tree->Header.AutoSizeIndex = 0;
        Tree->Header.Visible = false;
        Tree->DefaultNodeHeight = 25;
        Tree->Color = ListGrey;
        Tree->SetBorderColor(ListGrey);
        Tree->Font = TrebuchetFont(16, ListText, false);
        Tree->setFrameShape(QFrame::NoFrame);
        Tree->SetBorderWidth(5);
        Tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Manager = std::make_unique<TTreeManager>(Tree.get());
        GCommand = new TCommand(Tree.get());
    }

    ~TRunner()
    {
        delete GCommand;
        GCommand = nullptr;
    }

    void Add(const QString& source, int format)
    {
        TItemData item;
        item.FileName = source;
        item.FormatIndex = format;
        MakeItemNode(Tree.get(), item);
    }

    // Wall seconds of one run, the list on the screen; records every argument list.
    double Run()
    {
        Tree->show();
        if (!QTest::qWaitForWindowExposed(Tree.get()))
            std::printf("  the list was not shown\n");
        bool done = false;
        GCommand->OnQueueDone = [&](TObject*, bool) { done = true; };
        GCommand->OnProgress = [&](TObject*, int) {
            std::vector<std::string>& words = Commands.emplace_back();
            for (const QString& word : GCommand->Arguments())
                words.push_back(word.toStdString());
        };
        QElapsedTimer clock;
        clock.start();
        GCommand->StartQueue();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        for (PVirtualNode node = Tree->GetFirst(); node; node = Tree->GetNext(node))
            Failed += Tree->GetNodeData<TItemNodeData>(node)->Status == isFailed;
        return seconds;
    }
};

void Prepare(const QString& folder, const QString& encoder, const QByteArray& catalogue)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("bin"));
    dir.mkpath(QStringLiteral("convert"));
    dir.mkpath(QStringLiteral("in"));
    QFile::link(encoder, folder + QStringLiteral("bin/ffmpeg"));
    WriteFile(folder + QStringLiteral("command"), catalogue);
    SetProgramFolderForTesting(folder);
    GCommandManager = new TCommandManager;
}

void Finish()
{
    delete GCommandManager;
    GCommandManager = nullptr;
}

// The argument lists with their output moved to a folder of the shell's own.
std::vector<std::vector<std::string>> InFolder(std::vector<std::vector<std::string>> commands, const QString& folder)
{
    QDir().mkpath(folder);
    for (auto& words : commands) {
        std::string& output = words.back();
        output = folder.toStdString() + output.substr(output.rfind('/') + 1);
    }
    return commands;
}

// One round of the runner on the sources: wall seconds, and the program's and
// the encoders' CPU seconds during it.
struct TRound
{
    double Wall = 0;
    TCpu Cpu;
    std::vector<std::vector<std::string>> Commands;
    int Failed = 0;
};

TRound RunnerRound(const std::vector<QString>& sources, int format)
{
    TRunner runner;
    for (const QString& source : sources)
        runner.Add(source, format);
    TRound round;
    const TCpu before = TCpu::Now();
    round.Wall = runner.Run();
    const TCpu after = TCpu::Now();
    round.Cpu = {after.Self - before.Self, after.Children - before.Children, after.SelfSystem - before.SelfSystem};
    round.Commands = runner.Commands;
    round.Failed = runner.Failed;
    return round;
}

void BenchTrue()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    Prepare(folder, QStringLiteral("/bin/true"),
        "<profiles><profile><format>none</format><params>-c copy</params><ext>mp4</ext></profile></profiles>");
    const int items = 1000;
    std::vector<QString> sources;
    for (int i = 0; i < items; ++i)
        sources.push_back(folder + QStringLiteral("in/clip%1.avi").arg(i));
    std::vector<double> ours, shell, self;
    std::vector<std::vector<std::string>> commands;
    for (int round = 0; round < Rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                const TRound run = RunnerRound(sources, 0);
                ours.push_back(run.Wall);
                self.push_back(run.Cpu.Self);
                commands = run.Commands;
            } else if (!commands.empty()) {
                shell.push_back(ShellLoop(folder, commands));
            } else {
                // The shell's first turn comes before the runner's: it runs the
                // lines the runner will give, taken from an untimed run.
                commands = RunnerRound(sources, 0).Commands;
                shell.push_back(ShellLoop(folder, commands));
            }
        }
    }
    std::printf("(a) %d items, /bin/true as encoder, %d rounds: runner median %.3f ms/item (cold %.3f), shell loop median %.3f ms/item "
                "(cold %.3f), ratio %.3f (cold %.3f) (target <= 1.25: %s); program CPU median %.3f ms/item (cold %.3f)\n",
        items, Rounds, Median(Warm(ours)) * 1000 / items, ours.front() * 1000 / items, Median(Warm(shell)) * 1000 / items,
        shell.front() * 1000 / items, Median(Warm(ours)) / Median(Warm(shell)), ours.front() / shell.front(),
        Median(Warm(ours)) / Median(Warm(shell)) <= 1.25 ? "met" : "MISSED", Median(Warm(self)) * 1000 / items,
        self.front() * 1000 / items);
    std::fflush(stdout);
    Finish();
}

void BenchClips()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile catalogue(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"));
    catalogue.open(QIODevice::ReadOnly);
    Prepare(folder, QStringLiteral(CLIPMILL_FFMPEG), catalogue.readAll());
    int format = -1;
    for (int i = 0; i < int(GCommandManager->Formats().size()) && format < 0; ++i)
        if (GCommandManager->GetExt(i) == u"mp4")
            format = i;

    const int clips = 40;
    std::printf("(b) making %d one-second clips...\n", clips);
    std::fflush(stdout);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=1", "-shortest", "-c:v", "mpeg4", "-c:a", "libmp3lame", folder + QStringLiteral("in/clip.avi")});
    ffmpeg.waitForFinished(-1);
    std::vector<QString> sources;
    for (int i = 0; i < clips; ++i) {
        sources.push_back(folder + QStringLiteral("in/clip%1.avi").arg(i));
        QFile::copy(folder + QStringLiteral("in/clip.avi"), sources.back());
    }

    // The machine is shared: the two take turns, each round starting with the other.
    std::vector<double> ours, shell, share, self, system;
    std::vector<std::vector<std::string>> commands;
    int failed = 0;
    for (int round = 0; round < Rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                const TRound run = RunnerRound(sources, format);
                ours.push_back(run.Wall);
                self.push_back(run.Cpu.Self);
                system.push_back(run.Cpu.SelfSystem);
                share.push_back(run.Cpu.Children > 0 ? 100 * run.Cpu.Self / run.Cpu.Children : 0.0);
                failed += run.Failed;
                commands = run.Commands;
            } else {
                // The runner's argument lists; before its first turn they are
                // taken from an untimed run. Each shell run writes a folder of its own.
                if (commands.empty())
                    commands = RunnerRound(sources, format).Commands;
                shell.push_back(ShellLoop(folder, InFolder(commands, folder + QStringLiteral("shell%1/").arg(round))));
            }
        }
        std::printf("  round %d: runner %.2f s (program CPU %.3f s, %.3f%% of the encoders'), shell loop %.2f s\n", round + 1, ours.back(),
            self.back(), share.back(), shell.back());
        std::fflush(stdout);
    }
    const double ratio = Median(Warm(ours)) / Median(Warm(shell));
    std::printf(
        "(b) %d clips through the encoder, %d rounds (%d items failed), load average %s:\n", clips, Rounds, failed, LoadAverage().c_str());
    std::printf("    runner median %.2f s (cold %.2f s), shell loop median %.2f s (cold %.2f s), ratio %.3f (cold %.3f) "
                "(target <= 1.03: %s)\n",
        Median(Warm(ours)), ours.front(), Median(Warm(shell)), shell.front(), ratio, ours.front() / shell.front(),
        ratio <= 1.03 ? "met" : "MISSED");
    std::printf("(c) program CPU per round median %.3f s (cold %.3f s; kernel %.3f s), %.2f ms per item; "
                "share of the encoders' CPU median %.3f%% (cold %.3f%%) (target <= 1%%: %s)\n",
        Median(Warm(self)), self.front(), Median(Warm(system)), Median(Warm(self)) * 1000 / clips, Median(Warm(share)), share.front(),
        Median(Warm(share)) <= 1 ? "met" : "MISSED");
    Finish();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        Rounds = std::max(2, std::atoi(argv[1]));
    // The list is shown on a display server of the benchmark's own unless the
    // caller chose a platform.
    TXServer server;
    std::string where;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::string error;
        if (server.Start(error)) {
            qputenv("DISPLAY", server.Display.c_str());
            qputenv("QT_QPA_PLATFORM", "xcb");
            where = "shown on Xvfb " + server.Display;
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            where = "NOT on a screen (" + error + "): drawn offscreen";
        }
    } else {
        where = "shown on the platform " + qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    }
    QApplication app(argc, argv);
    std::printf("list %s; %d rounds; load average %s\n", where.c_str(), Rounds, LoadAverage().c_str());
    std::fflush(stdout);
    BenchTrue();
    BenchClips();
    return 0;
}
