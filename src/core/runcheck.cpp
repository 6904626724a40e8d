/*
 * Looks for reasons why a conversion would fail, using the file system, the probed facts, the
 * catalogue and the encoder program's own list, and gives each as text, where an empty string
 * means nothing was found. CheckItems fetches the encoder list once and puts each item through
 * ItemProblem, which goes from the source through the format to the output folder and stops at the
 * first reason. The list is shared by the whole process and filled by one child process, started
 * ahead in the background or on first demand.
 */
#include "core/runcheck.h"

#include "core/DosCommand.h"
#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/mediafacts.h"
#include "core/paths.h"
#include "core/queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <unistd.h>

namespace {

QString FolderProblem(const QString& Folder)
{
    // The nearest folder that exists must let the rest be made in it.
    QString path = QDir::cleanPath(Folder);
    QFileInfo info(path);
    bool made = true;
    // With only /out there, /out/a/b climbs to /out and leaves made false, so a refusal then says
    // "made" and not "written".
    while (!info.exists()) {
        made = false;
        const QString parent = info.path();
        // The root is its own parent; the climb has to end there.
        if (parent == path)
            break;
        path = parent;
        info = QFileInfo(path);
    }
    if (info.exists() && !info.isDir())
        return QStringLiteral("the output folder %1 cannot be made: %2 is a file").arg(Folder, path);
    // A new entry in a folder takes both write and search permission.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return made ? QStringLiteral("the output folder %1 cannot be written").arg(Folder)
                    : QStringLiteral("the output folder %1 cannot be made").arg(Folder);
    return {};
}

bool IsAv1Encoder(const QString& Name)
{
    return Name.contains(QStringLiteral("av1")) || Name == QStringLiteral("librav1e");
}

} // namespace

QString ToolProblem()
{
    if (!Runnable(EncoderPath()))
        return QStringLiteral("The encoder %1 cannot be run: no item can be converted.").arg(EncoderPath());
    return {};
}

QString ProberProblem()
{
    if (!Runnable(ProbePath()))
        return QStringLiteral("The prober %1 cannot be run: the sources cannot be checked.").arg(ProbePath());
    return {};
}

namespace {

// Neither Read nor Process set: not begun. Process set: a child is listing. Read set: finished for
// good, with Names left empty when the listing failed.
struct TEncoderList
{
    QSet<QString> Names;
    bool Read = false;
    // Reading; the application's child, so that it goes with it.
    QPointer<QProcess> Process;
};

TEncoderList& EncoderList()
{
    static TEncoderList list;
    return list;
}

void StartEncoderList(TEncoderList& List, bool Background)
{
    auto* process = new QProcess(QCoreApplication::instance());
    List.Process = process;
    process->setStandardInputFile(QProcess::nullDevice());
    // The modifier runs in the child before the encoder program replaces it, so this program keeps
    // its own priority.
    if (Background)
        process->setChildProcessModifier([] { (void)::nice(10); });
    process->start(EncoderPath(), {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")}, QIODevice::ReadOnly);
}

// Called by the finished signal or by a caller that cannot wait for it. Read is set before the
// outcome is known, so a failed listing is not tried again.
void FinishEncoderList(TEncoderList& List)
{
    QProcess* process = List.Process;
    List.Process.clear();
    List.Read = true;
    if (!process)
        return;
    // waitForFinished below can emit finished, whose handler would enter this function again.
    process->disconnect();
    // Deletion waits for the event loop: the process is still used below and may be the sender of
    // the signal being handled.
    process->deleteLater();
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000)) {
        process->kill();
        return;
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return;
    // " V....D libx264              libx264 H.264 …", after the legend and its " ------" rule.
    bool listed = false;
    for (const QByteArray& line : process->readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // The legend has to be passed over: its line " V..... = Video" would give "=" as an
        // encoder. After the rule, the second word is the name, here libx264.
        if (!listed) {
            listed = words.size() == 1 && words[0].startsWith("------");
            continue;
        }
        if (words.size() >= 2)
            List.Names.insert(QString::fromUtf8(words[1]));
    }
}

} // namespace

void ReadAvailableEncodersSoon()
{
    TEncoderList& list = EncoderList();
    if (list.Read || list.Process)
        return;
    StartEncoderList(list, true);
    // A child that cannot start emits no finished; the list then stays unread until
    // AvailableEncoders finishes it.
    QObject::connect(list.Process.data(), &QProcess::finished, [] { FinishEncoderList(EncoderList()); });
}

const QSet<QString>& AvailableEncoders()
{
    TEncoderList& list = EncoderList();
    if (!list.Read) {
        // A listing already under way is waited for, not started twice.
        if (!list.Process)
            StartEncoderList(list, false);
        FinishEncoderList(list);
    }
    return list.Names;
}

// Looks at each word with the one after it. "-map 0:v:0 -map 0:a? -c:v libsvtav1 -c:a copy" gives
// Video true, Audio false, Encoders with libsvtav1 alone, and Av1 true.
TProfileNeeds ProfileNeeds(const QStringList& Params)
{
    TProfileNeeds needs;
    for (qsizetype i = 0; i + 1 < Params.size(); ++i) {
        const QString& word = Params[i];
        const QString& next = Params[i + 1];
        // Drops the stream part, so that -c:v and -c:a:0 both compare as -c.
        const QString option = word.section(QLatin1Char(':'), 0, 0);
        if (word == QStringLiteral("-map")) {
            // ffmpeg goes on without a stream mapped with "?", so its absence is no problem.
            if (next.endsWith(QLatin1Char('?')))
                continue;
            needs.Video = needs.Video || next.startsWith(QStringLiteral("0:v")) || next.startsWith(QStringLiteral("0:V"));
            needs.Audio = needs.Audio || next.startsWith(QStringLiteral("0:a"));
        } else if (word == QStringLiteral("-vcodec") || word == QStringLiteral("-acodec") || option == QStringLiteral("-c")
            || option == QStringLiteral("-codec")) {
            if (next != QStringLiteral("copy") && !needs.Encoders.contains(next)) {
                needs.Encoders << next;
                needs.Av1 = needs.Av1 || IsAv1Encoder(next);
            }
        }
    }
    return needs;
}

QString SourceProblem(const TMediaFacts& Facts, const QString& Params, const QSet<QString>& Encoders)
{
    const TProfileNeeds needs = ProfileNeeds(SplitWords(Params));
    // An empty set means the list could not be read, not that there are no encoders.
    if (!Encoders.isEmpty())
        for (const QString& encoder : needs.Encoders)
            if (!Encoders.contains(encoder))
                return QStringLiteral("this ffmpeg has no %1 encoder, which the format needs").arg(encoder);
    if (Facts.IsMedia()) {
        if (needs.Video && !Facts.HasVideo())
            return QStringLiteral("the source has no video, which the format needs");
        if (needs.Audio && !Facts.HasAudio())
            return QStringLiteral("the source has no audio, which the format needs");
        // A width of 0 is not judged. 48×128 is refused for its width, 64×64 passes.
        if (needs.Av1 && Facts.HasVideo() && Facts.Width > 0 && (Facts.Width < 64 || Facts.Height < 64))
            return QStringLiteral("the picture is %1\u00D7%2; the AV1 encoder needs at least 64 pixels each way")
                .arg(Facts.Width)
                .arg(Facts.Height);
    }
    return {};
}

QString ItemProblem(const TItemData& Item, const TCommandManager& Catalogue, const QSet<QString>& Encoders)
{
    const QFileInfo source(Item.FileName);
    if (!source.exists())
        return QStringLiteral("the source file is missing");
    if (source.isDir())
        return QStringLiteral("the source is a folder, not a file");
    const TMediaFacts& facts = Item.Facts;
    // Only a probe that found no media refuses here; a source not probed yet goes on to the checks
    // that need no facts.
    if (facts.Probe == TMediaFacts::TProbe::NotMedia)
        return FactsLine(facts);
    // Must come before GetParams below, which is asked only for a format the catalogue knows.
    if (!Catalogue.Knows(Item.FormatIndex))
        return Catalogue.UnknownFormat(Item.FormatIndex);
    if (QString problem = SourceProblem(facts, Catalogue.GetParams(Item.FormatIndex), Encoders); !problem.isEmpty())
        return problem;
    return FolderProblem(OutputFolderOf(Item.SavePath));
}

// May block for up to 10 seconds while the encoder list is read. Items without a problem leave no
// entry, so the result is matched to the queue by Index, not by place.
std::vector<TItemProblem> CheckItems(const TQueue& Queue, const std::vector<std::size_t>& Items, const TCommandManager& Catalogue)
{
    std::vector<TItemProblem> problems;
    const QSet<QString>& encoders = AvailableEncoders();
    for (std::size_t index : Items)
        if (QString reason = ItemProblem(Queue.At(index).Data, Catalogue, encoders); !reason.isEmpty())
            problems.push_back({index, std::move(reason)});
    return problems;
}

// Names are looked up again by position, so the queue must be the one that was checked, unchanged
// since. 13 problems give ten lines and "and 3 more"; exactly 10 give no last line.
QString ProblemList(const TQueue& Queue, const std::vector<TItemProblem>& Problems)
{
    constexpr std::size_t Shown = 10;
    QStringList lines;
    for (std::size_t i = 0; i < Problems.size() && i < Shown; ++i)
        lines << QStringLiteral("%1: %2").arg(ExtractFileName(Queue.At(Problems[i].Index).Data.FileName), Problems[i].Reason);
    if (Problems.size() > Shown)
        lines << QStringLiteral("and %1 more").arg(Problems.size() - Shown);
    return lines.join(QLatin1Char('\n'));
}
