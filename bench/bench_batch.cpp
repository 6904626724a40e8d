// The batch program as a user runs it, a whole process per run, on 16
// one-second clips to the MP3 profile (a single-threaded encoder):
//  (a) -j 2 against -j 1 on a 2-core machine: speed-up, target >= 1.7x;
//  (b) -j 1 against a shell loop running the same encoder command lines:
//      wall time ratio, target <= 1.03x.
// Beside (a), the same command lines two at a time through xargs show what
// the machine allows at that moment.
// The contenders take turns in every round; the first round is shown as the cold
// one beside the median of the others. Prints figures; never fails on them.
// Usage: bench_batch [rounds]

#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/programfolder.h"
#include "machine.h"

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
#include <string>
#include <vector>

#include <unistd.h>

namespace {
const int Clips = 16;

QByteArray XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TBench
{
    QString Folder; // the program folder, ending with "/"
    std::vector<QString> Sources;
    int Format = -1;
    std::string Params;
    std::string Ext;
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

    double Program(int jobs, const QString& run)
    {
        const QString outputs = OutputFolder(run);
        QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
        for (const QString& source : Sources)
            list += "  <item>\r\n    <filename>" + XmlEscaped(source) + "</filename>\r\n    <format>" + QByteArray::number(Format)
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

    // The same encoder runs from the shell: one after another, or `jobs` at
    // a time through xargs, a runner that adds nothing of its own.
    double Shell(const QString& run, int jobs)
    {
        const QString outputs = OutputFolder(run);
        const QString encoder = Folder + QStringLiteral("bin/ffmpeg");
        QByteArray commands;
        for (const QString& source : Sources) {
            const QString output = outputs + OutputNameOf(source, QString::fromStdString(Ext));
            for (const QString& word : EncoderArguments(encoder, source, Params, output))
                commands += ShellQuoted(word.toStdString()) + ' ';
            commands += "</dev/null >/dev/null 2>&1\n";
        }
        const QString path = Folder + run + QStringLiteral(".sh");
        WriteFile(path, commands);
        QProcess shell;
        QElapsedTimer clock;
        clock.start();
        if (jobs == 1) {
            shell.start(QStringLiteral("/bin/sh"), {path});
        } else {
            shell.setStandardInputFile(path);
            shell.start(QStringLiteral("xargs"), {"-d", "\n", "-P", QString::number(jobs), "-I{}", "/bin/sh", "-c", "{}"});
        }
        shell.waitForFinished(-1);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (CountOutputs(outputs) != Clips)
            ++Failed;
        return seconds;
    }
};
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
    for (int i = 0; i < int(catalogue.Formats().size()) && bench.Format < 0; ++i)
        if (catalogue.GetExt(i) == "mp3")
            bench.Format = i;
    if (bench.Format < 0) {
        std::printf("no MP3 profile in the shipped catalogue\n");
        return 1;
    }
    bench.Params = catalogue.GetParams(bench.Format);
    bench.Ext = catalogue.GetExt(bench.Format);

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

    // Each round runs the four, starting with a different one each time.
    std::vector<double> one, two, shell, shellTwo;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 4; ++turn) {
            const QString run = QStringLiteral("r%1t%2").arg(round).arg(turn);
            switch ((round + turn) % 4) {
            case 0: one.push_back(bench.Program(1, run)); break;
            case 1: two.push_back(bench.Program(2, run)); break;
            case 2: shell.push_back(bench.Shell(run, 1)); break;
            case 3: shellTwo.push_back(bench.Shell(run, 2)); break;
            }
        }
        std::printf("round %d: -j 1 %.2f s, -j 2 %.2f s, shell loop %.2f s, xargs -P 2 %.2f s\n", round + 1, one.back(), two.back(),
            shell.back(), shellTwo.back());
        std::fflush(stdout);
    }
    const auto warm = [](const std::vector<double>& times) { return Median(std::vector<double>(times.begin() + 1, times.end())); };
    std::printf("%d clips, %d rounds (%d runs failed), load average after %s:\n", Clips, rounds, bench.Failed, LoadAverage().c_str());
    std::printf("  -j 1        cold %.2f s, median %.2f s\n", one.front(), warm(one));
    std::printf("  -j 2        cold %.2f s, median %.2f s\n", two.front(), warm(two));
    std::printf("  shell loop  cold %.2f s, median %.2f s\n", shell.front(), warm(shell));
    std::printf("  xargs -P 2  cold %.2f s, median %.2f s\n", shellTwo.front(), warm(shellTwo));
    std::printf("(a) -j 2 against -j 1: %.2fx faster (cold %.2fx) (target >= 1.7x); the shell's own two at a time: %.2fx\n",
        warm(one) / warm(two), one.front() / two.front(), warm(shell) / warm(shellTwo));
    std::printf(
        "(b) -j 1 against the shell loop: ratio %.3f (cold %.3f) (target <= 1.03)\n", warm(one) / warm(shell), one.front() / shell.front());
    return 0;
}
