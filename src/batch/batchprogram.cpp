#include "batch/batchprogram.h"

#include "batch/batchitems.h"
#include "batch/batchoptions.h"
#include "batch/batchreport.h"
#include "batch/batchrunner.h"
#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/commandManager.h"
#include "core/mediaprober.h"
#include "core/outputrecords.h"
#include "core/programfolder.h"
#include "core/recoveryfiles.h"
#include "core/runcheck.h"
#include "core/termination.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr const char* Name = "clipmill-batch";

// Standard output or error closed when the program started: /dev/null takes
// its place, so that no file this program opens gets its number and the
// lines meant for it; the lines are lost all the same, which the exit says.
bool GClosedAtStart = false;

void HoldStandardStreams()
{
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        GClosedAtStart = true;
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// Whether every line written reached its reader (a closed or full standard
// output loses the lines that name the outputs).
bool WritesReached()
{
    const bool out = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const bool err = std::fflush(stderr) == 0 && !std::ferror(stderr);
    return out && err && !GClosedAtStart;
}

// The exit status, made non-zero when the lines did not reach their reader,
// as the standard tools do: 1, or 2 for a run where nothing started.
int Checked(int status, bool started)
{
    if (status != 0 || WritesReached())
        return status;
    return started ? BatchSomeFailed : BatchBadInput;
}

void Complain(const QString& message, bool usage)
{
    std::fprintf(stderr, "%s: %s\n", Name, WideToAnsi(message).c_str());
    if (usage)
        std::fprintf(stderr, "Try '%s --help' for more.\n", Name);
}
} // namespace

int RunBatch(const QStringList& Arguments)
{
    HoldStandardStreams();
    TBatchOptions options;
    // The items live in the queue; the entries tell of each and are chosen.
    TQueue lists;
    std::vector<TBatchItem> items;
    std::vector<TBatchItem*> queue;
    std::unique_ptr<TCommandManager> catalogue;
    try {
        options = ParseBatchArguments(Arguments);
        if (options.Help) {
            std::fputs(BatchUsage, stdout);
            return Checked(BatchAllConverted, false);
        }
        if (options.Version) {
            std::printf("%s %s\n", Name, ProgramVersion());
            return Checked(BatchAllConverted, false);
        }
        if (!options.ListProfiles) {
            ReadBatchLists(options.Lists, lists, items);
            if (options.Items)
                CheckItemRanges(*options.Items, int(items.size()));
        }
    } catch (const EBatchUsage& error) {
        Complain(error.Message(), true);
        return BatchBadInput;
    } catch (const Exception& error) {
        Complain(error.Message(), false);
        return BatchBadInput;
    }
    try {
        // Without a catalogue every item would fail alike: nothing starts.
        catalogue = std::make_unique<TCommandManager>();
        if (const QString problem = CatalogueProblem(*catalogue); !problem.isEmpty())
            throw Exception(problem);
        // Formats asked for by a file that is not there would fail every
        // item that names them: nothing starts.
        if (options.Profiles && !QFileInfo(*options.Profiles).isFile())
            throw Exception(QStringLiteral("the profiles file \"%1\" does not exist or is not a file").arg(*options.Profiles));
        const QStringList problems = catalogue->LoadUserProfiles(options.Profiles.value_or(UserProfilesFile()));
        for (const QString& problem : problems)
            Complain(problem, false);
    } catch (const Exception& error) {
        Complain(error.Message(), false);
        return BatchBadInput;
    }
    if (options.ListProfiles) {
        for (int position = 0; position < catalogue->Formats().size(); ++position) {
            const int number = catalogue->NumberAt(position);
            std::printf("%5d  %-5s  %s\n", number, WideToAnsi(catalogue->GetExt(number)).c_str(),
                WideToAnsi(catalogue->Formats()[position]).c_str());
        }
        return Checked(BatchAllConverted, false);
    }
    for (TBatchItem& item : items)
        if (!options.Items || InRanges(*options.Items, item.Number))
            queue.push_back(&item);

    const int jobs = options.Jobs > 0 ? options.Jobs : QThread::idealThreadCount();
    // Before anything starts: what the encoder would refuse fails at once,
    // with its reason, and what the sources are tells the outputs' lengths.
    if (const QString problem = ToolProblem(); !problem.isEmpty()) {
        Complain(problem, false);
        return BatchBadInput;
    }
    {
        std::vector<TItemNodeData*> records;
        std::vector<std::size_t> positions;
        for (const TBatchItem* item : queue)
            if (item->Status() == TItemState::Waiting) {
                records.push_back(item->Record);
                positions.push_back(std::size_t(item->Number - 1));
            }
        ProbeAndWait(records, std::max(jobs, QThread::idealThreadCount()), nullptr);
        for (const TItemProblem& problem : CheckItems(lists, positions, *catalogue)) {
            TItemNodeData& record = lists.At(problem.Index);
            record.Status = isFailed;
            record.Data.FailReason = problem.Reason;
        }
    }
    if (options.Check) {
        int failing = 0;
        for (const TBatchItem* item : queue)
            if (item->Status() == TItemState::Failed) {
                ++failing;
                std::printf("[%d/%d] %s: %s\n", item->Number, int(items.size()), ShellQuoted(WideToAnsi(item->FileName())).c_str(),
                    OneLine(WideToAnsi(item->Message())).c_str());
            }
        std::printf("%d of %d items would fail.\n", failing, int(queue.size()));
        return Checked(failing > 0 ? BatchSomeFailed : BatchAllConverted, false);
    }
    // What a killed run (of this program or of the window) left unfinished
    // goes before anything starts, and is named.
    const QString records = RecoveryFolder();
    QDir().mkpath(records);
    for (const TUnfinishedOutput& output : RemoveUnfinishedOutputs(records))
        Complain(QStringLiteral("removed \"%1\", the unfinished output of a conversion of \"%2\" that ended with its program")
                     .arg(output.Output, output.Source),
            false);
    TTerminationSignals signals;
    TBatchRunner runner(lists, queue, *catalogue, jobs);
    runner.SetRecordFolder(records);
    TBatchReport report(stdout, ::isatty(STDERR_FILENO) ? stderr : nullptr, int(items.size()), int(queue.size()));
    QElapsedTimer clock;
    clock.start();

    // The live line is redrawn a few times a second; the encoders' own
    // progress lines come about twice a second each.
    QTimer live;
    if (::isatty(STDERR_FILENO)) {
        QObject::connect(&live, &QTimer::timeout, [&] { report.ShowLive(runner.Running()); });
        live.start(250);
    }
    runner.OnItemDone = [&](TObject*, const TBatchItem& item) { report.ItemDone(item); };
    runner.OnDone = [&](TObject*) {
        live.stop();
        const TBatchCounts counts = CountItems(queue);
        report.Summary(counts, double(clock.elapsed()) / 1000.0);
        report.NotConverted(queue);
        if (signals.Received() != 0)
            QCoreApplication::exit(BatchInterrupted);
        else
            QCoreApplication::exit(counts.Failed > 0 ? BatchSomeFailed : BatchAllConverted);
    };
    signals.OnSignal = [&](TObject*, int) { runner.Stop(); };
    runner.OnEncoderEnded = [&](TObject*) { signals.Poll(); };
    runner.Start();
    return Checked(QCoreApplication::exec(), !queue.empty());
}
