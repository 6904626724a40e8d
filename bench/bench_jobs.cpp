// Several files at once in the window, as a user gets it: the window program
// as a whole process on a display server of the benchmark's own, started with
// --jobs 2 and a list of 8 one-second clips, Convert pressed by a real key
// event (Alt+C through xdotool), against clipmill-batch -j 2 and GNU parallel
// -j 2 running the same encoder command lines, in two profiles: the
// catalogue's first (H.264 video, an encoder that uses more than one core) and
// MP3 (a single-threaded encoder). Printed for each profile:
//  the window's conversion time: from the key press to the end of its last
//      encoder with every output there (the window's own start, splash
//      included, shown beside it);
//  that time against clipmill-batch -j 2's whole process: ratio, target <= 1.03x;
//  both against parallel -j 2 of the same command lines.
// The contenders take turns in every round, a different one going first each
// round; the first round is shown as the cold one beside the median of the
// others. Prints figures; never fails on them.
// Usage: bench_jobs [rounds]   (5 by default; at least 2)

#include "clipbench.h"
#include "median.h"
#include "xserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
const int Clips = 8;

// One run's times: the figure compared, and for the window its whole process.
struct TTimes
{
    double Seconds = 0;
    double Whole = 0;
};

struct TBench : TClipFolder
{
    std::string Display;

    TTimes Batch(const TProfile& profile, const QString& run)
    {
        const QString outputs = OutputFolder(run);
        const QString list = ListFile(profile, run, outputs);
        QProcess batch;
        batch.setStandardOutputFile(QProcess::nullDevice());
        batch.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        batch.start(Folder + QStringLiteral("clipmill-batch"), {"-j", "2", list});
        batch.waitForFinished(-1);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (batch.exitStatus() != QProcess::NormalExit || batch.exitCode() != 0 || CountOutputs(outputs) != Clips)
            ++Failed;
        return {seconds, seconds};
    }

    TTimes Parallel(const TProfile& profile, const QString& run)
    {
        const QString outputs = OutputFolder(run);
        const QString path = EncoderLines(profile, run, outputs);
        QProcess shell;
        shell.setStandardInputFile(path);
        QElapsedTimer clock;
        clock.start();
        shell.start(QStringLiteral("parallel"), {"--will-cite", "-j", "2"});
        shell.waitForFinished(-1);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (CountOutputs(outputs) != Clips)
            ++Failed;
        return {seconds, seconds};
    }

    static bool Xdotool(const QProcessEnvironment& environment, const QStringList& arguments)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment);
        xdotool.setStandardOutputFile(QProcess::nullDevice());
        xdotool.start(QStringLiteral("xdotool"), arguments);
        return xdotool.waitForFinished(60000) && xdotool.exitCode() == 0;
    }

    // The window program with the list, two files at once; Convert pressed
    // once its window shows; the end is when every output is there and no
    // encoder of the window runs any more (looked at every 10 ms).
    TTimes Window(const TProfile& profile, const QString& run)
    {
        const QString outputs = OutputFolder(run);
        const QString list = ListFile(profile, run, outputs);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(Display));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/state"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));

        QProcess window;
        window.setProcessEnvironment(environment);
        window.setStandardOutputFile(QProcess::nullDevice());
        window.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer whole;
        whole.start();
        window.start(Folder + QStringLiteral("clipmill"), {"--jobs", "2", list});
        const QStringList find{"search", "--sync", "--onlyvisible", "--name", "^Zavo Clipmill$"};
        bool pressed = Xdotool(environment, find + QStringList{"windowfocus", "--sync"});
        // The list is read from the message loop once the window shows.
        QThread::msleep(300);
        // The encoders are children of the window's main thread.
        const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(window.processId());
        const auto encoders = [&] {
            QFile file(children);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
        };
        // The press is sent when xdotool returns: its own start is not the
        // window's time.
        pressed = pressed && Xdotool(environment, {"key", "alt+c"});
        QElapsedTimer clock;
        clock.start();
        double seconds = -1;
        double wholeSeconds = -1;
        bool ended = false;
        while (pressed && !ended && clock.elapsed() < 600000) {
            QThread::msleep(10);
            ended = encoders().isEmpty() && CountOutputs(outputs) == Clips;
            seconds = double(clock.nsecsElapsed()) / 1e9;
            wholeSeconds = double(whole.nsecsElapsed()) / 1e9;
        }
        window.terminate();
        window.waitForFinished(30000);
        if (!ended || CountOutputs(outputs) != Clips)
            ++Failed;
        return {seconds, wholeSeconds};
    }
};

struct TContender
{
    const char* Name;
    std::function<TTimes(const QString& run)> Run;
    std::vector<double> Times;
    std::vector<double> Whole;
};

void MeasureProfile(TBench& bench, const TProfile& profile, int rounds)
{
    std::printf("\nprofile %d \"%s\", load average %s\n", profile.Format, qPrintable(profile.Name), LoadAverage().c_str());
    std::fflush(stdout);
    const QString tag = QStringLiteral("p%1").arg(profile.Format);
    std::vector<TContender> contenders{
        {"window --jobs 2", [&](const QString& run) { return bench.Window(profile, run); }, {}, {}},
        {"batch -j 2", [&](const QString& run) { return bench.Batch(profile, run); }, {}, {}},
        {"parallel -j 2", [&](const QString& run) { return bench.Parallel(profile, run); }, {}, {}},
    };
    const int count = int(contenders.size());
    const int failedBefore = bench.Failed;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            TContender& contender = contenders[std::size_t((round + turn) % count)];
            const TTimes times = contender.Run(tag + QStringLiteral("r%1t%2").arg(round).arg(turn));
            contender.Times.push_back(times.Seconds);
            contender.Whole.push_back(times.Whole);
        }
        std::printf("  round %d:", round + 1);
        for (const TContender& contender : contenders)
            std::printf(" %s %.2f s;", contender.Name, contender.Times.back());
        std::printf("\n");
        std::fflush(stdout);
    }
    const auto warm = [](const std::vector<double>& times) { return Median(std::vector<double>(times.begin() + 1, times.end())); };
    std::printf("  %d clips, %d rounds (%d runs failed), load average after %s:\n", Clips, rounds, bench.Failed - failedBefore,
        LoadAverage().c_str());
    for (const TContender& contender : contenders)
        std::printf("    %-16s median %.2f s, cold %.2f s\n", contender.Name, warm(contender.Times), contender.Times.front());
    const auto& window = contenders[0];
    std::printf("    the window's whole process, from its start (splash included) to the last output: median %.2f s, cold %.2f s\n",
        warm(window.Whole), window.Whole.front());
    const double ratio = warm(window.Times) / warm(contenders[1].Times);
    std::printf(
        "  window --jobs 2 (key press to last output) against batch -j 2 (whole process): ratio %.3f (cold %.3f) (target <= 1.03: %s)\n",
        ratio, window.Times.front() / contenders[1].Times.front(), ratio <= 1.03 ? "met" : "MISSED");
    std::printf("  against parallel -j 2 of the same command lines: window %.3f, batch %.3f\n",
        warm(window.Times) / warm(contenders[2].Times), warm(contenders[1].Times) / warm(contenders[2].Times));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;

    TXServer server;
    std::string error;
    if (!server.Start(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    QTemporaryDir dir;
    TBench bench;
    bench.Display = server.Display;
    bench.Make(dir.path() + QLatin1Char('/'), {CLIPMILL_PROGRAM, CLIPMILL_BATCH_PROGRAM});
    TProfile first;
    TProfile mp3;
    if (!TClipFolder::Profiles(first, mp3))
        return 1;
    std::printf("display %s\n", server.Display.c_str());
    bench.MakeClips(Clips);
    MeasureProfile(bench, first, rounds);
    MeasureProfile(bench, mp3, rounds);
    return bench.Failed == 0 ? 0 : 1;
}
