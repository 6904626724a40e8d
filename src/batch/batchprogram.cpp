#include "batch/batchprogram.h"

#include "batch/batchitems.h"
#include "batch/batchoptions.h"
#include "batch/batchreport.h"
#include "batch/batchrunner.h"
#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/commandManager.h"
#include "core/programfolder.h"
#include "core/termination.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {
constexpr const char* Name = "clipmill-batch";

void Complain(const QString& message, bool usage)
{
    std::fprintf(stderr, "%s: %s\n", Name, WideToAnsi(message).c_str());
    if (usage)
        std::fprintf(stderr, "Try '%s --help' for more.\n", Name);
}
} // namespace

int RunBatch(const QStringList& Arguments)
{
    TBatchOptions options;
    std::vector<TBatchItem> items;
    std::vector<TBatchItem*> queue;
    std::unique_ptr<TCommandManager> catalogue;
    try {
        options = ParseBatchArguments(Arguments);
        if (options.Help) {
            std::fputs(BatchUsage, stdout);
            return BatchAllConverted;
        }
        if (options.Version) {
            std::printf("%s %s\n", Name, ProgramVersion());
            return BatchAllConverted;
        }
        items = ReadBatchLists(options.Lists);
        if (options.Items)
            CheckItemRanges(*options.Items, int(items.size()));
    } catch (const EBatchUsage& error) {
        Complain(error.Message(), true);
        return BatchBadInput;
    } catch (const Exception& error) {
        Complain(error.Message(), false);
        return BatchBadInput;
    }
    try {
        // Without a catalogue every item would fail alike: nothing starts.
        const QString path = ProgramFolder() + QStringLiteral("command");
        if (!QFileInfo::exists(path))
            throw Exception(QStringLiteral("Cannot read the format catalogue \"%1\": %2").arg(path, SysErrorMessage(ENOENT)));
        catalogue = std::make_unique<TCommandManager>();
    } catch (const Exception& error) {
        Complain(error.Message(), false);
        return BatchBadInput;
    }
    for (TBatchItem& item : items)
        if (!options.Items || InRanges(*options.Items, item.Number))
            queue.push_back(&item);

    const int jobs = options.Jobs > 0 ? options.Jobs : QThread::idealThreadCount();
    TTerminationSignals signals;
    TBatchRunner runner(queue, *catalogue, jobs);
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
    return QCoreApplication::exec();
}
