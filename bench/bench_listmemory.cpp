// Memory of a long list, as a user gets it: the real programs, a whole
// process each run, importing a list file named on their command line.
//  (a) the window program on a display server of the benchmark's own (Xvfb):
//      its VmRSS once the import has settled (the process idle, its memory
//      still), less that of the same program given a list file of no items,
//      per item, at 100,000 and at 400,000 items; target: the figure at
//      400,000 within 1.2x of that at 100,000. And the import's peak: VmHWM
//      less the empty list's VmHWM, per item; target <= 600 B.
//  (c) the recovery file's cost to an import, as a user gets it: the window
//      program's whole-process CPU (utime+stime as it is reaped: start,
//      import, the queue kept for recovery written and removed at the end)
//      for the 100,000-item list, against the same program with a state
//      folder that cannot be made, which keeps no queue at all; target:
//      within 1.05x, each round's pair compared.
//  (b) clipmill-batch: the peak (the kernel's maximum resident size of the
//      process) of a run over the same lists, less that of a run over a list
//      of one item, per item; target <= 600 B. So that the import is what is
//      measured, only the first item is converted (--items 1), by an encoder
//      stand-in that ends at once (/bin/false): every item is read, one fails.
// The runs take turns, a different one going first each round; the first
// round is shown as the cold one beside the median of the others. Prints
// figures; never fails on them.
// Usage: bench_listmemory [rounds]   (5 by default; at least 2)

#include "machine.h"
#include "median.h"
#include "proc.h"
#include "rounds.h"
#include "xserver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {
const int Sizes[] = {100000, 400000};
const double PeakTarget = 600;
const double ScaleTarget = 1.2;
const double RecoveryTarget = 1.05;

const TReport Report{48};

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv = CStrings(args);
    std::vector<char*> envp = CStrings(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// What one run gave, in bytes; Failure says why it gave nothing.
struct TMemory
{
    double Rss = NAN;
    double Peak = NAN;
    double Cpu = NAN; // seconds of the whole process, the window's only
    std::string Failure;
};

struct TBench
{
    QString Folder; // ending with "/"
    std::vector<std::string> WindowEnv;
    std::vector<std::string> NoRecoveryEnv; // the window's, keeping no queue
    std::vector<std::string> BatchEnv;

    QString ListFile(int items) const { return Folder + QStringLiteral("list%1.zfl").arg(items); }

    // The window program until its import has settled: past its splash, then
    // idle (under 5 ms of CPU in a second) with its resident size still,
    // twice in a row. Ended as a session's end would.
    TMemory Window(int items, const std::vector<std::string>& env) const
    {
        TMemory memory;
        const pid_t pid = Spawn({QString(Folder + QStringLiteral("program/clipmill")).toStdString(), ListFile(items).toStdString()}, env);
        if (pid <= 0) {
            memory.Failure = "could not start the window program";
            return memory;
        }
        const double started = Now();
        double lastCpu = -1;
        double lastRss = -1;
        int still = 0;
        while (still < 2) {
            usleep(1000000);
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                memory.Failure = "the window program ended before its import settled";
                return memory;
            }
            if (Now() - started > 180) {
                memory.Failure = "the import did not settle in 180 s";
                break;
            }
            const double cpu = ThreadsCpu(pid);
            const double rss = StatusBytes(pid, "VmRSS:");
            still = Now() - started >= 3 && lastCpu >= 0 && cpu - lastCpu < 0.005 && std::abs(rss - lastRss) < 64 * 1024 ? still + 1 : 0;
            lastCpu = cpu;
            lastRss = rss;
        }
        if (memory.Failure.empty()) {
            memory.Rss = StatusBytes(pid, "VmRSS:");
            memory.Peak = StatusBytes(pid, "VmHWM:");
        }
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (memory.Failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 143))
            memory.Failure = "the window program did not end as asked";
        memory.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        return memory;
    }

    // clipmill-batch over the list, converting its first item only: the
    // kernel's count of the process's largest resident size.
    TMemory Batch(int items) const
    {
        TMemory memory;
        const pid_t pid = Spawn(
            {QString(Folder + QStringLiteral("program/clipmill-batch")).toStdString(), "--items", "1", ListFile(items).toStdString()},
            BatchEnv);
        if (pid <= 0) {
            memory.Failure = "could not start clipmill-batch";
            return memory;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        // The one item converted fails: exit 1, some items failed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
            memory.Failure = "clipmill-batch ended with status " + std::to_string(status);
        else
            memory.Peak = double(usage.ru_maxrss) * 1024;
        return memory;
    }
};

QByteArray XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A list of files that do not exist, paths of about 60 characters each with
// a character that gets escaped, as the list file benchmark writes. Written a
// little at a time: the benchmark's own peak stays below the batch program's,
// whose peak the kernel counts from the benchmark's when it starts it.
bool WriteList(const QString& name, int items)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray part = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
    for (int i = 0; i < items; ++i) {
        const QString source = QStringLiteral("/home/user/Videos/2026 summer/camera-%1 beach & sea.mp4").arg(i, 6, 10, QLatin1Char('0'));
        part += "  <item>\r\n    <filename>" + XmlEscaped(source) + "</filename>\r\n    <format>" + QByteArray::number(i % 17)
            + "</format>\r\n";
        if (i % 3)
            part += "    <path>" + XmlEscaped(QStringLiteral("/home/user/Converted/%1/").arg(i % 10)) + "</path>\r\n";
        part += "  </item>\r\n";
        if (part.size() > 64 * 1024) {
            if (file.write(part) != part.size())
                return false;
            part.clear();
        }
    }
    part += "</list>\r\n";
    return file.write(part) == part.size();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    TBench bench;
    bench.Folder = dir.path() + QLatin1Char('/');
    // A program folder of its own: the programs find it from their own file, a
    // copy; the stand-in encoder ends at once.
    const QString program = bench.Folder + QStringLiteral("program/");
    QDir().mkpath(program + QStringLiteral("bin"));
    QDir().mkpath(program + QStringLiteral("convert"));
    QDir().mkpath(bench.Folder + QStringLiteral("home"));
    const auto copyProgram = [&](const QString& from, const QString& name) {
        const QString to = program + name;
        return QFile::copy(from, to) && QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    if (!copyProgram(QStringLiteral(CLIPMILL_PROGRAM), QStringLiteral("clipmill"))
        || !copyProgram(QStringLiteral(CLIPMILL_BATCH_PROGRAM), QStringLiteral("clipmill-batch"))
        || !QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), program + QStringLiteral("command"))
        || !QFile::link(QStringLiteral("/bin/false"), program + QStringLiteral("bin/ffmpeg"))) {
        std::printf("could not make the program folder\n");
        return 1;
    }
    for (const int items : {0, 1, Sizes[0], Sizes[1]})
        if (!WriteList(bench.ListFile(items), items)) {
            std::printf("could not write the list of %d items\n", items);
            return 1;
        }

    TXServer server;
    std::string error;
    if (!server.Start(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    bench.WindowEnv = Environment(server.Display, bench.Folder + QStringLiteral("home"));
    bench.NoRecoveryEnv = bench.WindowEnv;
    for (std::string& entry : bench.NoRecoveryEnv) {
        if (entry.starts_with("XDG_STATE_HOME="))
            entry = "XDG_STATE_HOME=/dev/null/state";
    }
    bench.BatchEnv = Environment({}, bench.Folder + QStringLiteral("home"));
    std::printf("lists of %d and %d items (files that do not exist), %d rounds, display %s, load average %s\n", Sizes[0], Sizes[1], rounds,
        server.Display.c_str(), LoadAverage().c_str());
    std::fflush(stdout);

    // One round: the window with the empty list and the two long ones, the
    // batch program with one item and the two long lists, and the window
    // keeping no queue with the shorter long list, in turn.
    struct TRun
    {
        bool Window;
        int Items;
        std::vector<TMemory> Results;
        bool NoRecovery = false;
    };
    std::vector<TRun> runs{{true, 0, {}}, {true, Sizes[0], {}}, {true, Sizes[1], {}}, {false, 1, {}}, {false, Sizes[0], {}},
        {false, Sizes[1], {}}, {true, Sizes[0], {}, true}};
    const int count = int(runs.size());
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            TRun& run = runs[std::size_t((round + turn) % count)];
            run.Results.push_back(
                run.Window ? bench.Window(run.Items, run.NoRecovery ? bench.NoRecoveryEnv : bench.WindowEnv) : bench.Batch(run.Items));
        }
        std::printf("  round %d (MB):", round + 1);
        for (const TRun& run : runs) {
            const TMemory& result = run.Results.back();
            if (!result.Failure.empty())
                std::printf(" %s %d FAILED: %s;", run.Window ? "window" : "batch", run.Items, result.Failure.c_str());
            else if (run.Window)
                std::printf(" window %d%s RSS %.1f peak %.1f CPU %.3f s;", run.Items, run.NoRecovery ? " keeping no queue" : "",
                    result.Rss / 1e6, result.Peak / 1e6, result.Cpu);
            else
                std::printf(" batch %d peak %.1f;", run.Items, result.Peak / 1e6);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    // Per item, each round against the same round's baseline.
    const auto perItem = [&](const TRun& run, const TRun& base, double TMemory::*field, int round) {
        const double value = run.Results[std::size_t(round)].*field;
        const double baseline = base.Results[std::size_t(round)].*field;
        return (value - baseline) / double(run.Items - base.Items);
    };
    std::printf("per item over the empty list (window) or the one-item list (batch), load average after %s:\n", LoadAverage().c_str());
    std::printf("(a) the window program, resident after the import settled and its peak:\n");
    TSeries rss[2], peak[2], scale;
    for (int round = 0; round < rounds; ++round) {
        for (int size = 0; size < 2; ++size) {
            rss[size].Add(perItem(runs[std::size_t(1 + size)], runs[0], &TMemory::Rss, round));
            peak[size].Add(perItem(runs[std::size_t(1 + size)], runs[0], &TMemory::Peak, round));
        }
        scale.Add(perItem(runs[2], runs[0], &TMemory::Rss, round) / perItem(runs[1], runs[0], &TMemory::Rss, round));
    }
    for (int size = 0; size < 2; ++size)
        Report("RSS per item at " + std::to_string(Sizes[size]) + " items", rss[size], 1, "B", 0);
    Report("RSS per item at 400,000 against at 100,000", scale, 1, "x", 2, ScaleTarget);
    for (int size = 0; size < 2; ++size)
        Report("import peak per item at " + std::to_string(Sizes[size]) + " items", peak[size], 1, "B", 0, PeakTarget);
    // The batch program's peak is counted from the benchmark's own at its
    // start: the figures are the program's own while the benchmark's is lower.
    std::vector<double> onePeaks;
    for (const TMemory& result : runs[3].Results)
        onePeaks.push_back(result.Peak);
    const double ownPeak = StatusBytes(getpid(), "VmHWM:");
    std::printf("(b) clipmill-batch, the run's peak (the one-item run's %.1f MB, this benchmark's own %.1f MB%s):\n",
        Median(onePeaks) / 1e6, ownPeak / 1e6, ownPeak >= Median(onePeaks) ? ", NOT lower: the baseline is the benchmark's" : "");
    for (int size = 0; size < 2; ++size) {
        TSeries batch;
        for (int round = 0; round < rounds; ++round)
            batch.Add(perItem(runs[std::size_t(4 + size)], runs[3], &TMemory::Peak, round));
        Report("import peak per item at " + std::to_string(Sizes[size]) + " items", batch, 1, "B", 0, PeakTarget);
    }
    std::printf("(c) the window program's whole-process CPU, import of %d items (s):\n", Sizes[0]);
    TSeries with, without, ratio;
    for (int round = 0; round < rounds; ++round) {
        with.Add(runs[1].Results[std::size_t(round)].Cpu);
        without.Add(runs[6].Results[std::size_t(round)].Cpu);
        ratio.Add(runs[1].Results[std::size_t(round)].Cpu / runs[6].Results[std::size_t(round)].Cpu);
    }
    Report("with the queue kept for recovery", with, 1, "s", 3);
    Report("keeping no queue (state folder cannot be made)", without, 1, "s", 3);
    Report("with against without, pair by pair", ratio, 1, "x", 3, RecoveryTarget);
    return 0;
}
