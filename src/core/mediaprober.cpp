#include "core/mediaprober.h"

#include "core/DosCommand.h"
#include "core/conversion.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <unistd.h>
#include <utility>

TMediaProber* GMediaProber = nullptr;

// One probe as both threads see it. Done is touched on the window's thread
// only, Process on the probes' thread only.
struct TMediaProbe::TJob
{
    QString Program;
    QStringList Arguments;
    bool Background = false;
    // Empty once the probe went.
    std::function<void(const TMediaFacts&)> Done;
    QProcess* Process = nullptr;
};

namespace {

// The thread the probes are started, read and parsed on, so that a process
// start (the program waits while the child loads the prober) and the facts'
// parsing never hold up the window. It lives until the application ends.
class TProbeThread
{
public:
    // Made at the first probe; gone with the application, or null then.
    static TProbeThread* Get(bool Make)
    {
        if (!FInstance && Make) {
            FInstance = new TProbeThread;
            qAddPostRoutine([] { delete std::exchange(FInstance, nullptr); });
        }
        return FInstance;
    }

    void Start(std::shared_ptr<TMediaProbe::TJob> Job)
    {
        QMetaObject::invokeMethod(
            &FWorker, [this, Job] { Run(Job); }, Qt::QueuedConnection);
    }

    // The probe went: its prober is killed, and nothing is told.
    void Kill(std::shared_ptr<TMediaProbe::TJob> Job)
    {
        QMetaObject::invokeMethod(
            &FWorker, [Job] { End(*Job); }, Qt::QueuedConnection);
    }

private:
    TProbeThread()
    {
        FThread.setObjectName(QStringLiteral("probes"));
        FWorker.moveToThread(&FThread);
        FThread.start();
    }

    ~TProbeThread()
    {
        // The probers still running go with the worker's children.
        QMetaObject::invokeMethod(
            &FWorker,
            [this] {
                for (QProcess* process : FWorker.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
                    process->disconnect();
                    process->kill();
                    process->waitForFinished(-1);
                    delete process;
                }
            },
            Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }

    static void End(TMediaProbe::TJob& Job)
    {
        QProcess* process = std::exchange(Job.Process, nullptr);
        if (!process)
            return;
        process->disconnect();
        process->kill();
        process->waitForFinished(-1);
        process->deleteLater();
    }

    void Deliver(const std::shared_ptr<TMediaProbe::TJob>& Job, const TMediaFacts& Facts)
    {
        if (QProcess* process = std::exchange(Job->Process, nullptr)) {
            process->disconnect();
            process->deleteLater();
        }
        QMetaObject::invokeMethod(
            &FHome,
            [Job, Facts] {
                if (const auto done = std::exchange(Job->Done, nullptr))
                    done(Facts);
            },
            Qt::QueuedConnection);
    }

    void Run(const std::shared_ptr<TMediaProbe::TJob>& Job)
    {
        auto* process = new QProcess(&FWorker);
        Job->Process = process;
        // Nothing is read from the terminal. Probes in the background yield to
        // the window and to the encoders: each costs a good part of a core.
        process->setStandardInputFile(QProcess::nullDevice());
        if (Job->Background)
            process->setChildProcessModifier([] { (void)::nice(10); });
        auto* timeout = new QTimer(process);
        timeout->setSingleShot(true);
        QObject::connect(process, &QProcess::finished, process, [this, Job, process](int exitCode, QProcess::ExitStatus status) {
            const QByteArray json = process->readAllStandardOutput();
            const QByteArray errors = process->readAllStandardError();
            Deliver(Job,
                status == QProcess::NormalExit ? ParseProbeOutput(exitCode, json, errors)
                                               : UnprobedFacts(QStringLiteral("the prober crashed")));
        });
        QObject::connect(process, &QProcess::errorOccurred, process, [this, Job](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Deliver(Job, UnprobedFacts(QStringLiteral("the prober %1 cannot be run").arg(Job->Program)));
        });
        QObject::connect(timeout, &QTimer::timeout, process, [this, Job] {
            End(*Job);
            Deliver(Job, UnprobedFacts(QStringLiteral("the file could not be read in %1 s").arg(TMediaProbe::TimeoutMs / 1000)));
        });
        timeout->start(TMediaProbe::TimeoutMs);
        process->start(Job->Program, Job->Arguments, QIODevice::ReadOnly);
    }

    static inline TProbeThread* FInstance = nullptr;
    QThread FThread;
    QObject FWorker; // on FThread
    QObject FHome; // on the window's thread: receives the ends
};

} // namespace

TMediaProbe::TMediaProbe() = default;

TMediaProbe::~TMediaProbe()
{
    Cancel();
}

void TMediaProbe::Cancel()
{
    if (!FJob)
        return;
    FJob->Done = nullptr;
    // After the application, the probers are gone already.
    if (TProbeThread* thread = TProbeThread::Get(false))
        thread->Kill(FJob);
    FJob.reset();
}

void TMediaProbe::Start(const QString& Path, bool Background)
{
    Cancel();
    FRunning = true;
    FJob = std::make_shared<TJob>();
    FJob->Program = ProbePath();
    FJob->Arguments = ProbeArguments(AbsolutePath(Path));
    FJob->Background = Background;
    FJob->Done = [this](const TMediaFacts& Facts) { Finish(Facts); };
    TProbeThread::Get(true)->Start(FJob);
}

void TMediaProbe::Finish(const TMediaFacts& Facts)
{
    // From the event loop: a handler may start the next probe or end this one.
    FJob.reset();
    FRunning = false;
    Raise(OnDone, this, Facts);
}

TMediaProber::TMediaProber(TQueue& Queue, int Jobs)
    : FQueue(Queue)
    , FSlots(std::size_t(std::max(1, Jobs)))
    , FContext(std::make_unique<QObject>())
    , FHold(std::make_unique<QTimer>())
{
    FHold->setSingleShot(true);
    FHold->setInterval(AdditionHoldMs);
    QObject::connect(FHold.get(), &QTimer::timeout, FContext.get(), [this] { Pump(); });
    FQueue.SetWatcher(this);
    ItemsAdded(0, FQueue.Count());
}

TMediaProber::~TMediaProber()
{
    FQueue.SetWatcher(nullptr);
}

void TMediaProber::ItemsAdded(std::size_t First, std::size_t Count)
{
    for (std::size_t i = First; i < First + Count; ++i) {
        TItemNodeData& item = FQueue.At(i);
        if (item.Data.Facts.Known() || item.Data.ProbeWaiting)
            continue;
        item.Data.ProbeWaiting = true;
        ++FWaitingCount;
        FScan = std::max(FScan, i + 1);
    }
    // The probes start a moment after an addition: the rows it adds are
    // drawn as fast as without them, not beside the probers' own starts,
    // which take a good part of a core each.
    if (FWaitingCount > 0)
        FHold->start();
}

void TMediaProber::QueuePump()
{
    if (FPumpQueued || FWaitingCount == 0 || FHold->isActive())
        return;
    FPumpQueued = true;
    QMetaObject::invokeMethod(
        FContext.get(),
        [this] {
            FPumpQueued = false;
            Pump();
        },
        Qt::QueuedConnection);
}

void TMediaProber::ItemGoing(TItemNodeData& Item)
{
    if (Item.Data.ProbeWaiting) {
        Item.Data.ProbeWaiting = false;
        --FWaitingCount;
        FPreferred.erase(std::remove(FPreferred.begin(), FPreferred.end(), &Item), FPreferred.end());
    }
    for (TSlot& slot : FSlots)
        if (slot.Item == &Item)
            slot.Item = nullptr;
}

void TMediaProber::AllGoing()
{
    FWaitingCount = 0;
    FScan = 0;
    std::vector<TItemNodeData*>().swap(FPreferred);
    for (TSlot& slot : FSlots)
        slot.Item = nullptr;
}

void TMediaProber::Prefer(const std::vector<TItemNodeData*>& Items)
{
    // Pushed last, taken first, in the order given.
    for (auto it = Items.rbegin(); it != Items.rend(); ++it)
        if ((*it)->Data.ProbeWaiting)
            FPreferred.push_back(*it);
    Pump();
}

void TMediaProber::Prefer(TItemNodeData* Item)
{
    // Asked again at each paint of its row: pushed once while it waits on top.
    if (!Item->Data.ProbeWaiting || (!FPreferred.empty() && FPreferred.back() == Item))
        return;
    // Rows painted long ago, when the list was scrolled far, are left to the
    // scan: what is on screen now comes first.
    constexpr std::size_t Remembered = 4096;
    if (FPreferred.size() >= Remembered)
        FPreferred.erase(FPreferred.begin(), FPreferred.begin() + Remembered / 2);
    FPreferred.push_back(Item);
    // Asked from a paint: the probe starts after it.
    QueuePump();
}

TItemNodeData* TMediaProber::NextWaiting()
{
    TItemNodeData* item = nullptr;
    while (!item && !FPreferred.empty()) {
        item = FPreferred.back();
        FPreferred.pop_back();
        if (!item->Data.ProbeWaiting)
            item = nullptr;
    }
    // Removals may have left the mark past the end.
    FScan = std::min(FScan, FQueue.Count());
    while (!item && FScan > 0) {
        item = &FQueue.At(--FScan);
        if (!item->Data.ProbeWaiting)
            item = nullptr;
    }
    if (item) {
        item->Data.ProbeWaiting = false;
        --FWaitingCount;
    }
    return item;
}

void TMediaProber::Pump()
{
    // Without a prober that can run, each item would cost a process start
    // that fails at once: the facts stay unknown, and the run goes by what
    // the encoder says.
    if (FWaitingCount > 0 && !Runnable(ProbePath())) {
        for (std::size_t i = 0; i < std::min(FScan, FQueue.Count()); ++i)
            FQueue.At(i).Data.ProbeWaiting = false;
        FWaitingCount = 0;
        FScan = 0;
        std::vector<TItemNodeData*>().swap(FPreferred);
        if (FBusy == 0)
            Raise(OnIdle, this);
        return;
    }
    for (TSlot& slot : FSlots) {
        if (slot.Probe && slot.Probe->Running())
            continue;
        TItemNodeData* item = NextWaiting();
        if (!item)
            break;
        if (!slot.Probe) {
            slot.Probe = std::make_unique<TMediaProbe>();
            slot.Probe->OnDone = [this, &slot](TObject*, const TMediaFacts& Facts) {
                --FBusy;
                TItemNodeData* probed = slot.Item;
                slot.Item = nullptr;
                if (probed) {
                    probed->Data.Facts = Facts;
                    Raise(OnProbed, this, *probed);
                }
                // The next probe starts from the event loop, not inside this one's signal.
                QMetaObject::invokeMethod(
                    FContext.get(),
                    [this] {
                        Pump();
                        if (Idle())
                            Raise(OnIdle, this);
                    },
                    Qt::QueuedConnection);
            };
        }
        slot.Item = item;
        ++FBusy;
        slot.Probe->Start(item->Data.FileName, true);
    }
}

void ProbeAndWait(std::vector<TItemNodeData*> Items, int Jobs, TMediaProber* Prober)
{
    Items.erase(
        std::remove_if(Items.begin(), Items.end(), [](const TItemNodeData* item) { return item->Data.Facts.Known(); }), Items.end());
    if (Items.empty())
        return;
    QEventLoop loop;
    if (Prober) {
        Prober->Prefer(Items);
        const TEvent<TItemNodeData&> before = Prober->OnProbed;
        std::size_t left = Items.size();
        std::unordered_set<TItemNodeData*> wanted(Items.begin(), Items.end());
        Prober->OnProbed = [&](TObject* sender, TItemNodeData& item) {
            Raise(before, sender, item);
            if (wanted.erase(&item) != 0 && --left == 0)
                loop.quit();
        };
        const TNotifyEvent idleBefore = Prober->OnIdle;
        // An item removed meanwhile is never probed: the prober's end ends the wait too.
        Prober->OnIdle = [&](TObject* sender) {
            Raise(idleBefore, sender);
            loop.quit();
        };
        if (left > 0 && !Prober->Idle())
            loop.exec();
        Prober->OnProbed = before;
        Prober->OnIdle = idleBefore;
        return;
    }
    std::size_t next = 0;
    std::size_t left = Items.size();
    std::vector<std::unique_ptr<TMediaProbe>> probes;
    std::function<void(TMediaProbe&)> startNext = [&](TMediaProbe& probe) {
        if (next >= Items.size())
            return;
        TItemNodeData* item = Items[next++];
        probe.OnDone = [&, item, probePtr = &probe](TObject*, const TMediaFacts& Facts) {
            item->Data.Facts = Facts;
            if (--left == 0)
                loop.quit();
            else
                QMetaObject::invokeMethod(
                    &loop, [&startNext, probePtr] { startNext(*probePtr); }, Qt::QueuedConnection);
        };
        probe.Start(item->Data.FileName);
    };
    for (int i = 0; i < std::max(1, Jobs) && std::size_t(i) < Items.size(); ++i) {
        probes.push_back(std::make_unique<TMediaProbe>());
        startNext(*probes.back());
    }
    loop.exec();
}
