// What keeping the queue for recovery costs the window, against the same
// window without it, the contenders taking turns in every round:
//  (a) import of a list of 100,000 items (as Import or a list named on the
//      command line does): the time the window is busy, and the process's
//      CPU time up to the moment the queue is on disk, target within 5 %;
//  (b) a run of 2,000 items through a small encoder script from Convert to
//      the end message: wall time and the program's own CPU time per item,
//      target within 5 %;
//  (c) one write of the queue on its own: the window's part (a copy of the
//      records) and the writer's (the file, synced), for 1, 2,000 and
//      100,000 items.
// The first round is shown as the cold one beside the median of the others.
// Prints figures; never fails on them.
// Usage: bench_recovery [--rounds N] [--items N] [--run-rounds N] [--run-items N]

#include "app/mainForm.h"
#include "app/queuerecovery.h"
#include "app/uihook.h"
#include "core/listwriter.h"
#include "core/programfolder.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/messagebox.h"

#include "machine.h"
#include "shellscript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
int Rounds = 5;
int RunRounds = 3;
int ImportItems = 100000;
int RunItems = 2000;

double Ms(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The figures of one contender over the rounds.
struct TSeries
{
    std::vector<std::vector<double>> Values; // per figure, per round

    void Add(const std::vector<double>& figures)
    {
        Values.resize(figures.size());
        for (size_t i = 0; i < figures.size(); ++i)
            Values[i].push_back(figures[i]);
    }
    double Cold(size_t figure) const { return Values[figure].front(); }
    double Warm(size_t figure) const
    {
        return Values[figure].size() > 1 ? Median({Values[figure].begin() + 1, Values[figure].end()}) : Values[figure].front();
    }
};

void Print(const char* what, const char* unit, size_t figure, const TSeries& today, const TSeries& kept)
{
    std::printf("  %-34s today %9.2f (cold %9.2f)  with recovery %9.2f (cold %9.2f) %s  ratio %.3f\n", what, today.Warm(figure),
        today.Cold(figure), kept.Warm(figure), kept.Cold(figure), unit, kept.Warm(figure) / today.Warm(figure));
}

void WaitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A program folder with a catalogue and an encoder that writes its output.
class TFolder
{
public:
    TFolder()
    {
        QDir(Path()).mkpath(QStringLiteral("bin"));
        QDir(Path()).mkpath(QStringLiteral("convert"));
        QDir(Path()).mkpath(QStringLiteral("state"));
        WriteFile(Path() + QStringLiteral("command"),
            "<profiles><profile><format>copy</format><params>-c copy</params><ext>mp4</ext></profile></profiles>");
        const QString encoder = Path() + QStringLiteral("bin/ffmpeg");
        WriteFile(encoder, "#!/bin/sh\nfor out; do :; done\necho x > \"$out\"\n");
        QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetProgramFolderForTesting(Path());
    }
    QString Path() const { return FDir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir FDir;
};

QString WriteList(const QString& name, int items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
    for (int i = 0; i < items; ++i)
        xml += "  <item>\r\n    <filename>/home/user/Videos/holiday/clip " + QByteArray::number(i)
            + ".avi</filename>\r\n    <format>0</format>\r\n    <path>/home/user/Videos/out/</path>\r\n  </item>\r\n";
    xml += "</list>\r\n";
    WriteFile(name, xml);
    return name;
}

// A main window of its own for each round, with or without recovery.
std::unique_ptr<TmainDlg> Window(bool recovery, const QString& state)
{
    auto form = std::make_unique<TmainDlg>();
    if (recovery)
        form->UIHook()->StartRecovery(state);
    return form;
}

void BenchImport(const TFolder& folder)
{
    const QString list = WriteList(folder.Path() + QStringLiteral("long.zfl"), ImportItems);
    TSeries today, kept;
    for (int round = 0; round < Rounds; ++round) {
        for (const bool recovery : {false, true}) {
            auto form = Window(recovery, folder.Path() + QStringLiteral("state/"));
            const double cpu = Ms(CLOCK_PROCESS_CPUTIME_ID);
            const double gui = Ms(CLOCK_THREAD_CPUTIME_ID);
            const double wall = Ms(CLOCK_MONOTONIC);
            form->UIHook()->OpenPaths({list});
            const double busy = Ms(CLOCK_MONOTONIC) - wall;
            if (recovery) {
                TQueueRecovery& queue = *form->UIHook()->Recovery();
                WaitFor([&] { return queue.Writes() > 0; });
            }
            const double onDisk = Ms(CLOCK_MONOTONIC) - wall;
            // The window's thread: the import, and with recovery the copy of
            // the records handed to the writer; waiting costs it nothing.
            const double guiCpu = Ms(CLOCK_THREAD_CPUTIME_ID) - gui;
            const double processCpu = Ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
            (recovery ? kept : today).Add({guiCpu, busy, processCpu, onDisk});
        }
    }
    std::printf("(a) import of %d items, %d rounds in turns\n", ImportItems, Rounds);
    Print("window thread CPU", "ms", 0, today, kept);
    Print("window busy (wall)", "ms", 1, today, kept);
    Print("process CPU, queue file written", "ms", 2, today, kept);
    std::printf("  with recovery the queue is on disk %.1f ms after the import began (median)\n", kept.Warm(3));
}

void BenchRun(const TFolder& folder)
{
    const QString list = WriteList(folder.Path() + QStringLiteral("run.zfl"), RunItems);
    TSeries today, kept;
    TMessageBoxSeam boxes;
    for (int round = 0; round < RunRounds; ++round) {
        for (const bool recovery : {false, true}) {
            auto form = Window(recovery, folder.Path() + QStringLiteral("state/"));
            form->UIHook()->OpenPaths({list});
            // Outputs of the round before would change the names tried.
            for (const QString& name : QDir(folder.Path() + QStringLiteral("convert")).entryList(QDir::Files))
                QFile::remove(folder.Path() + QStringLiteral("convert/") + name);
            WaitFor([&] { return !recovery || form->UIHook()->Recovery()->Writes() > 0; });
            const size_t shown = boxes.Calls.size();
            const double cpu = Ms(CLOCK_PROCESS_CPUTIME_ID);
            const double wall = Ms(CLOCK_MONOTONIC);
            form->UIHook()->ConvertClick(nullptr);
            WaitFor([&] { return boxes.Calls.size() > shown; });
            const double seconds = (Ms(CLOCK_MONOTONIC) - wall) / 1000;
            const double ownCpu = Ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
            const int writes = recovery ? form->UIHook()->Recovery()->Writes() : 0;
            (recovery ? kept : today).Add({seconds, ownCpu / RunItems, double(writes)});
        }
    }
    std::printf("(b) run of %d items, %d rounds in turns\n", RunItems, RunRounds);
    Print("wall time", "s", 0, today, kept);
    Print("program CPU per item", "ms", 1, today, kept);
    std::printf("  recovery writes during a run: %.0f (median), for a run of %.1f s\n", kept.Warm(2), kept.Warm(0));
}

void BenchWrite(const TFolder& folder)
{
    std::printf("(c) one write of the queue\n");
    for (const int items : {1, 2000, ImportItems}) {
        auto form = Window(true, folder.Path() + QStringLiteral("state/"));
        TItemData item;
        item.FormatIndex = 0;
        item.SavePath = QStringLiteral("/home/user/Videos/out/");
        {
            const TListUpdate update(form->VirtualStringTree1);
            for (int i = 0; i < items; ++i) {
                item.FileName = QStringLiteral("/home/user/Videos/holiday/clip %1.avi").arg(i);
                MakeItemNode(form->VirtualStringTree1, item);
            }
        }
        TQueueRecovery& queue = *form->UIHook()->Recovery();
        TSeries window, writer;
        for (int round = 0; round < Rounds; ++round) {
            // The window's part: the change and the copy handed to the writer.
            const int before = queue.Writes();
            const double gui = Ms(CLOCK_THREAD_CPUTIME_ID);
            queue.Changed();
            WaitFor([&] { return queue.Writes() > before; });
            window.Add({Ms(CLOCK_THREAD_CPUTIME_ID) - gui});
            // The writer's part, the file synced, timed on its own.
            std::vector<TItemNodeData> records;
            for (PVirtualNode node = form->VirtualStringTree1->GetFirst(); node; node = form->VirtualStringTree1->GetNextSibling(node))
                records.push_back(*form->VirtualStringTree1->GetNodeData<TItemNodeData>(node));
            const double cpu = Ms(CLOCK_THREAD_CPUTIME_ID);
            const double wall = Ms(CLOCK_MONOTONIC);
            WriteQueueFile(queue.FileName(), records);
            writer.Add({Ms(CLOCK_THREAD_CPUTIME_ID) - cpu, Ms(CLOCK_MONOTONIC) - wall});
        }
        std::printf("  %6d items: window %7.3f ms CPU (cold %7.3f); writer %7.2f ms CPU, %7.2f ms wall with sync (cold %7.2f)\n", items,
            window.Warm(0), window.Cold(0), writer.Warm(0), writer.Warm(1), writer.Cold(1));
    }
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            Rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--items") == 0)
            ImportItems = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--run-rounds") == 0)
            RunRounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--run-items") == 0)
            RunItems = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    TFolder folder;
    std::printf("load average at start: %s\n", LoadAverage().c_str());
    BenchImport(folder);
    BenchRun(folder);
    BenchWrite(folder);
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}
