// The batch program as a user runs it, a whole process per run, on 16
// one-second clips, in two profiles: the catalogue's first (H.264 video, an
// encoder that uses more than one core) and MP3 (a single-threaded encoder).
// In each profile the program runs with -j 1 and -j 2 beside the same encoder
// command lines run from the shell: one after another (a loop), and two at a
// time through GNU parallel and through xargs, runners that add little of
// their own. Printed:
//  -j 1 against the shell loop: wall time ratio, target <= 1.03x;
//  -j 2 against -j 1, and against parallel -j 2 of the same command lines:
//      ratios, shown without a target (what two at a time gives depends on
//      how many cores the encoder already uses).
// The contenders take turns in every round, a different one going first each
// round; the first round is shown as the cold one beside the median of the
// others. Prints figures; never fails on them.
// Usage: bench_batch [rounds]   (7 by default; at least 2)

#include "clipbench.h"
#include "median.h"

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
const int Clips = 16;

// How the shell runs the command lines.
enum class TShellRunner { Loop, Parallel, Xargs };

struct TBench : TClipFolder
{
    double Program(const TProfile& profile, int jobs, const QString& run)
    {
        const QString outputs = OutputFolder(run);
        const QString listFile = ListFile(profile, run, outputs);

        QProcess batch;
        batch.setStandardOutputFile(QProcess::nullDevice());
        batch.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        batch.start(Folder + QStringLiteral("clipmill-batch"), {"-j", QString::number(jobs), listFile});
        batch.waitForFinished(-1);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (batch.exitStatus() != QProcess::NormalExit || batch.exitCode() != 0 || CountOutputs(outputs) != Clips)
            ++Failed;
        return seconds;
    }

    // The same encoder runs from the shell: one after another, or two at a
    // time through GNU parallel or xargs.
    double Shell(const TProfile& profile, const QString& run, TShellRunner runner)
    {
        const QString outputs = OutputFolder(run);
        const QString path = EncoderLines(profile, run, outputs);
        QProcess shell;
        QElapsedTimer clock;
        clock.start();
        switch (runner) {
        case TShellRunner::Loop: shell.start(QStringLiteral("/bin/sh"), {path}); break;
        case TShellRunner::Parallel:
            shell.setStandardInputFile(path);
            shell.start(QStringLiteral("parallel"), {"--will-cite", "-j", "2"});
            break;
        case TShellRunner::Xargs:
            shell.setStandardInputFile(path);
            shell.start(QStringLiteral("xargs"), {"-d", "\n", "-P", "2", "-I{}", "/bin/sh", "-c", "{}"});
            break;
        }
        shell.waitForFinished(-1);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (CountOutputs(outputs) != Clips)
            ++Failed;
        return seconds;
    }
};
// The contenders of one profile, each with its figures of every round.
struct TContender
{
    const char* Name;
    std::function<double(const QString& run)> Run;
    std::vector<double> Times;
};

// Runs the profile's contenders in turns for the given rounds and prints them.
void MeasureProfile(TBench& bench, const TProfile& profile, int rounds, const char* label)
{
    std::printf("\n%s profile %d \"%s\", load average %s\n", label, profile.Format, qPrintable(profile.Name), LoadAverage().c_str());
    std::fflush(stdout);
    const QString tag = QStringLiteral("p%1").arg(profile.Format);
    std::vector<TContender> contenders{
        {"-j 1", [&](const QString& run) { return bench.Program(profile, 1, run); }, {}},
        {"-j 2", [&](const QString& run) { return bench.Program(profile, 2, run); }, {}},
        {"shell loop", [&](const QString& run) { return bench.Shell(profile, run, TShellRunner::Loop); }, {}},
        {"parallel -j 2", [&](const QString& run) { return bench.Shell(profile, run, TShellRunner::Parallel); }, {}},
        {"xargs -P 2", [&](const QString& run) { return bench.Shell(profile, run, TShellRunner::Xargs); }, {}},
    };
    const int count = int(contenders.size());
    const int failedBefore = bench.Failed;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            TContender& contender = contenders[std::size_t((round + turn) % count)];
            contender.Times.push_back(contender.Run(tag + QStringLiteral("r%1t%2").arg(round).arg(turn)));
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
        std::printf("    %-14s median %.2f s, cold %.2f s\n", contender.Name, warm(contender.Times), contender.Times.front());
    const auto& one = contenders[0].Times;
    const auto& two = contenders[1].Times;
    const auto& loop = contenders[2].Times;
    const auto& parallel = contenders[3].Times;
    const auto& xargs = contenders[4].Times;
    const double ratio = warm(one) / warm(loop);
    std::printf("  -j 1 against the shell loop: ratio %.3f (cold %.3f) (target <= 1.03: %s)\n", ratio, one.front() / loop.front(),
        ratio <= 1.03 ? "met" : "MISSED");
    std::printf("  -j 2 against -j 1: %.2fx faster (cold %.2fx); the shell's own two at a time against its loop: parallel %.2fx, "
                "xargs %.2fx\n",
        warm(one) / warm(two), one.front() / two.front(), warm(loop) / warm(parallel), warm(loop) / warm(xargs));
    std::printf("  -j 2 against parallel -j 2 of the same command lines: time ratio %.3f (cold %.3f); against xargs -P 2: %.3f\n",
        warm(two) / warm(parallel), two.front() / parallel.front(), warm(two) / warm(xargs));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;

    QTemporaryDir dir;
    TBench bench;
    bench.Make(dir.path() + QLatin1Char('/'), {CLIPMILL_BATCH_PROGRAM});
    TProfile first;
    TProfile mp3;
    if (!TClipFolder::Profiles(first, mp3))
        return 1;
    bench.MakeClips(Clips);

    MeasureProfile(bench, first, rounds, "(a) the first");
    MeasureProfile(bench, mp3, rounds, "(b) the MP3");
    return 0;
}
