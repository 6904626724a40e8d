// What reading every queued file's facts costs: the addition with the prober
// watching against the same addition without it (in turns, cold round and
// median), the time until every item's facts are known, the longest stall of
// the event loop meanwhile (what a window would show as a frame), the
// prober's own CPU per file, and what the facts add to each item's record.
//
//   bench_probe [FILES]     (default 2000; the probes run one per core)

#include "core/mediaprober.h"
#include "core/programfolder.h"
#include "core/queue.h"
#include "median.h"
#include "proc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double CpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Fill(TQueue& queue, const std::vector<QString>& files)
{
    const TQueueUpdate update(queue);
    queue.Reserve(files.size());
    for (const QString& file : files) {
        TItemData data;
        data.FileName = file;
        queue.Append(std::move(data));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QDir(folder).mkpath(QStringLiteral("bin"));
    QDir(folder).mkpath(QStringLiteral("in"));
    QFile::link(QStringLiteral(CLIPMILL_FFPROBE), folder + QStringLiteral("bin/ffprobe"));
    SetProgramFolderForTesting(folder);

    // One two-second clip, under many names: each name is probed as a file of its own.
    const QString clip = folder + QStringLiteral("in/clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
            "sine=duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", clip});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::printf("the clip could not be made\n");
        return 1;
    }
    std::vector<QString> files;
    for (int i = 0; i < count; ++i) {
        const QString name = folder + QStringLiteral("in/clip %1.mp4").arg(i);
        QFile::link(clip, name);
        files.push_back(name);
    }
    const int jobs = QThread::idealThreadCount();
    std::printf("%d files, %d probes at a time\n", count, jobs);

    // The addition as the user waits for it: without the prober, and with it
    // (its probes start, but the addition's time ends where the call returns).
    std::vector<double> bare;
    std::vector<double> watched;
    for (int round = 0; round < 7; ++round) {
        for (int contender = 0; contender < 2; ++contender) {
            TQueue queue;
            std::unique_ptr<TMediaProber> prober;
            if (contender == 1)
                prober = std::make_unique<TMediaProber>(queue, jobs);
            QElapsedTimer clock;
            clock.start();
            Fill(queue, files);
            (contender == 0 ? bare : watched).push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("add %d items:      without the prober median %.2f ms (cold %.2f), with it median %.2f ms (cold %.2f): %.3fx\n", count,
        Median(bare), bare.front(), Median(watched), watched.front(), Median(watched) / Median(bare));

    // What one probe costs the program itself, with nothing else in its loop:
    // the start, the reading, the facts.
    {
        const int probes = std::min(count, 40);
        const double before = CpuSeconds(RUSAGE_SELF);
        const double threadsBefore = ThreadsCpu(::getpid());
        for (int i = 0; i < probes; ++i) {
            TMediaProbe probe;
            QEventLoop loop;
            probe.OnDone = [&](TObject*, const TMediaFacts&) { loop.quit(); };
            probe.Start(files[std::size_t(i)]);
            loop.exec();
        }
        std::printf("one probe alone:    %.2f ms of the program's CPU each by its threads' scheduler times (%.2f ms by rusage "
                    "ticks; %d in turn)\n",
            (ThreadsCpu(::getpid()) - threadsBefore) * 1000.0 / probes, (CpuSeconds(RUSAGE_SELF) - before) * 1000.0 / probes, probes);
    }

    // Until every item's facts are known, with the loop's longest stall.
    TQueue queue;
    TMediaProber prober(queue, jobs);
    QElapsedTimer clock;
    QElapsedTimer tick;
    qint64 longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { longest = std::max(longest, tick.restart()); });
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    const double ownBefore = CpuSeconds(RUSAGE_SELF);
    clock.start();
    tick.start();
    beat.start(5);
    Fill(queue, files);
    const qint64 added = clock.elapsed();
    bool idle = false;
    prober.OnIdle = [&](TObject*) { idle = true; };
    while (!idle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(clock.elapsed()) / 1000.0;
    beat.stop();
    const double cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    const double own = CpuSeconds(RUSAGE_SELF) - ownBefore;
    int media = 0;
    for (std::size_t i = 0; i < queue.Count(); ++i)
        media += queue.At(i).Data.Facts.IsMedia();
    std::printf("all facts known:    %.1f s after the addition began (%lld ms of it the addition), %.1f files/s, %d of %d media\n", seconds,
        static_cast<long long>(added), count / seconds, media, count);
    std::printf("longest loop stall: %lld ms while probing (target: no frame over 50 ms)\n", static_cast<long long>(longest));
    std::printf("prober CPU:         %.1f ms per file (its own processes, apart from the program's)\n", cpu * 1000.0 / count);
    // What the program itself spends on a probe: the start, the reading, the facts.
    std::printf("program CPU:        %.2f ms per file (all its threads, with a 5 ms loop beat)\n", own * 1000.0 / count);
    std::printf(
        "facts per item:     %zu B in each record (target: at most 64 B), record now %zu B\n", sizeof(TMediaFacts), sizeof(TItemNodeData));
    return 0;
}
