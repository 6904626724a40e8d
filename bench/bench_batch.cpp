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

#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/programfolder.h"
#include "machine.h"
#include "median.h"

#include "shellscript.h"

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

QByteArray XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// One profile of the catalogue, by its position.
struct TProfile
{
    int Format = -1;
    std::string Name;
    std::string Params;
    std::string Ext;
};

// How the shell runs the command lines.
enum class TShellRunner { Loop, Parallel, Xargs };

struct TBench
{
    QString Folder; // the program folder, ending with "/"
    std::vector<QString> Sources;
    int Failed = 0;

    // A fresh output folder for one run, so every run writes the same names.
    QString OutputFolder(const QString& run) const
    {
        const QString folder = Folder + QStringLiteral("out/") + run + QLatin1Char('/');
        QDir().mkpath(folder);
        return folder;
    }

    int CountOutputs(const QString& folder) const
    {
        int count = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            count += file.size() > 0;
        return count;
    }

    double Program(const TProfile& profile, int jobs, const QString& run)
    {
        const QString outputs = OutputFolder(run);
        QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
        for (const QString& source : Sources)
            list += "  <item>\r\n    <filename>" + XmlEscaped(source) + "</filename>\r\n    <format>" + QByteArray::number(profile.Format)
                + "</format>\r\n    <path>" + XmlEscaped(outputs) + "</path>\r\n  </item>\r\n";
        list += "</list>\r\n";
        const QString listFile = Folder + run + QStringLiteral(".zfl");
        WriteFile(listFile, list);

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
        const QString encoder = Folder + QStringLiteral("bin/ffmpeg");
        QByteArray commands;
        for (const QString& source : Sources) {
            const QString output = outputs + OutputNameOf(source, QString::fromStdString(profile.Ext));
            for (const QString& word : EncoderArguments(encoder, source, profile.Params, output))
                commands += ShellQuoted(word.toStdString()) + ' ';
            commands += "</dev/null >/dev/null 2>&1\n";
        }
        const QString path = Folder + run + QStringLiteral(".sh");
        WriteFile(path, commands);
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
    std::printf("\n%s profile %d \"%s\", load average %s\n", label, profile.Format, profile.Name.c_str(), LoadAverage().c_str());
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
    bench.Folder = dir.path() + QLatin1Char('/');
    QDir folder(bench.Folder);
    folder.mkpath(QStringLiteral("bin"));
    folder.mkpath(QStringLiteral("convert"));
    folder.mkpath(QStringLiteral("in"));
    QFile::link(QStringLiteral(CLIPMILL_FFMPEG), bench.Folder + QStringLiteral("bin/ffmpeg"));
    QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), bench.Folder + QStringLiteral("command"));
    // The program finds its folder from its own file: a copy, not a link.
    QFile::copy(QStringLiteral(CLIPMILL_BATCH_PROGRAM), bench.Folder + QStringLiteral("clipmill-batch"));
    QFile(bench.Folder + QStringLiteral("clipmill-batch")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    SetProgramFolderForTesting(bench.Folder);
    const TCommandManager catalogue;
    const auto profileAt = [&](int format) {
        return TProfile{format, catalogue.Formats()[std::size_t(format)], catalogue.GetParams(format), catalogue.GetExt(format)};
    };
    TProfile mp3;
    for (int i = 0; i < int(catalogue.Formats().size()) && mp3.Format < 0; ++i)
        if (catalogue.GetExt(i) == "mp3")
            mp3 = profileAt(i);
    if (catalogue.Formats().empty() || mp3.Format < 0) {
        std::printf("no first profile or no MP3 profile in the shipped catalogue\n");
        return 1;
    }
    const TProfile first = profileAt(0);

    std::printf("making %d one-second clips (320x240 MPEG-4 video, MP3 sound) on %d cores, load average %s...\n", Clips,
        QThread::idealThreadCount(), LoadAverage().c_str());
    std::fflush(stdout);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=1", "-shortest", "-c:v", "mpeg4", "-c:a", "libmp3lame",
            bench.Folder + QStringLiteral("in/clip.avi")});
    ffmpeg.waitForFinished(-1);
    for (int i = 0; i < Clips; ++i) {
        bench.Sources.push_back(bench.Folder + QStringLiteral("in/clip%1.avi").arg(i, 2, 10, QLatin1Char('0')));
        QFile::copy(bench.Folder + QStringLiteral("in/clip.avi"), bench.Sources.back());
    }

    MeasureProfile(bench, first, rounds, "(a) the first");
    MeasureProfile(bench, mp3, rounds, "(b) the MP3");
    return 0;
}
