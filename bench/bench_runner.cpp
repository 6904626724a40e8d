// The queue runner against a shell loop doing the same work:
//  (a) 1000 items with /bin/true as the encoder: time per item, target <= 1.25x;
//  (b) 40 one-second clips through the real encoder: wall time, target <= 1.03x;
//  (c) the program's own CPU time during (b) against the encoder's, target <= 1%.
// Prints figures; never fails on them.

#include "core/commandManager.h"
#include "core/programfolder.h"
#include "engine/_consts.h"
#include "engine/command.h"

#include "shellscript.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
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

struct TRunner
{
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();
    std::vector<std::vector<std::string>> Commands;
    int Failed = 0;

    TRunner()
    {
        Tree->SetNodeDataType(TNodeDataType::Of<TItemNodeData>());
        GCommand = new TCommand(Tree.get());
    }

    ~TRunner()
    {
        delete GCommand;
        GCommand = nullptr;
    }

    void Add(const QString& source, int format)
    {
        auto* data = Tree->GetNodeData<TItemNodeData>(Tree->AddChild(nullptr));
        data->Kind = 1;
        data->Data.FileName = source;
        data->Data.FormatIndex = format;
    }

    // Wall seconds of one run; records every argument list.
    double Run()
    {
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

void BenchTrue()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    Prepare(folder, QStringLiteral("/bin/true"),
        "<profiles><profile><format>none</format><params>-c copy</params><ext>mp4</ext></profile></profiles>");
    TRunner runner;
    const int items = 1000;
    for (int i = 0; i < items; ++i)
        runner.Add(folder + QStringLiteral("in/clip%1.avi").arg(i), 0);
    const TCpu before = TCpu::Now();
    const double ours = runner.Run();
    const TCpu after = TCpu::Now();
    const double shell = ShellLoop(folder, runner.Commands);
    std::printf("(a) 1000 items, /bin/true as encoder: runner %.3f ms/item, shell loop %.3f ms/item, ratio %.3f (target <= 1.25); "
                "program CPU %.3f ms/item\n",
        ours * 1000 / items, shell * 1000 / items, ours / shell, (after.Self - before.Self) * 1000 / items);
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
        if (GCommandManager->GetExt(i) == "mp4")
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

    // The machine is shared: the two take turns, and the best round of each counts.
    const int rounds = 2;
    double ours = 1e9;
    double shell = 1e9;
    double self = 0;
    double system = 0;
    double encoder = 0;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        TRunner runner;
        for (const QString& source : sources)
            runner.Add(source, format);
        const TCpu before = TCpu::Now();
        ours = std::min(ours, runner.Run());
        const TCpu after = TCpu::Now();
        self += after.Self - before.Self;
        system += after.SelfSystem - before.SelfSystem;
        encoder += after.Children - before.Children;
        failed += runner.Failed;

        // The same argument lists, written to a folder of their own.
        const QString outputs = QStringLiteral("shell%1/").arg(round);
        QDir(folder).mkpath(outputs);
        std::vector<std::vector<std::string>> commands = runner.Commands;
        for (auto& words : commands) {
            std::string& output = words.back();
            output = QString(folder + outputs).toStdString() + output.substr(output.rfind('/') + 1);
        }
        shell = std::min(shell, ShellLoop(folder, commands));
    }
    std::printf("(b) %d clips through the encoder, best of %d rounds (%d items failed): runner %.2f s, shell loop %.2f s, "
                "ratio %.3f (target <= 1.03)\n",
        clips, rounds, failed, ours, shell, ours / shell);
    std::printf("(c) CPU during the runner's rounds: program %.3f s (%.3f s of it in the kernel), encoder %.2f s, "
                "ratio %.3f%% (target <= 1%%)\n",
        self, system, encoder, encoder > 0 ? 100 * self / encoder : 0.0);
    Finish();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchTrue();
    BenchClips();
    return 0;
}
