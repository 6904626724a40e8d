#pragma once

// The probes of media files: one file (TMediaProbe), and every item of a queue
// in the background (TMediaProber).

#include "core/mediafacts.h"
#include "core/queue.h"
#include "core/tobject.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

class QObject;
class QTimer;

// One run of the prober on one file, on the probes' own thread: OnDone
// follows exactly once, from the event loop (also when the prober cannot be
// started or takes too long), unless the probe is destroyed or started
// again first.
class TMediaProbe : public TObject
{
public:
    // A file the prober has not read in this time (a hung network share) is
    // given up.
    static constexpr int TimeoutMs = 30000;

    TMediaProbe();
    // Kills a prober that still runs; OnDone is not raised.
    ~TMediaProbe() override;

    // Background: at a lower priority than the program and its encoders.
    void Start(const QString& Path, bool Background = false);
    bool Running() const { return FRunning; }

    // Sender: this probe.
    TEvent<const TMediaFacts& /*Facts*/> OnDone;

    // What the probes' thread is given.
    struct TJob;

private:
    void Cancel();
    void Finish(const TMediaFacts& Facts);

    std::shared_ptr<TJob> FJob;
    bool FRunning = false;
};

// Reads the facts of every item that enters a queue, in the background: at
// most Jobs probes at a time, the newest items first (and before them the
// ones asked for), each item's facts kept in its record. The queue tells it of
// additions and removals through TQueue's watcher.
class TMediaProber : public TObject, public TQueueWatcher
{
public:
    // How long after an addition the probes start.
    static constexpr int AdditionHoldMs = 100;

    TMediaProber(TQueue& Queue, int Jobs);
    ~TMediaProber() override;

    // Asks for these items before the others (the rows on screen, the items
    // a run is about to convert).
    void Prefer(const std::vector<TItemNodeData*>& Items);
    void Prefer(TItemNodeData* Item);
    // Whether every item of the queue has its facts.
    bool Idle() const { return FWaitingCount == 0 && FBusy == 0; }
    std::size_t Waiting() const { return FWaitingCount + FBusy; }

    // Sender: this prober. An item got its facts.
    TEvent<TItemNodeData& /*Item*/> OnProbed;
    // Sender: this prober. The last waiting item got its facts.
    TNotifyEvent OnIdle;

    void ItemsAdded(std::size_t First, std::size_t Count) override;
    void ItemGoing(TItemNodeData& Item) override;
    void AllGoing() override;

private:
    struct TSlot
    {
        std::unique_ptr<TMediaProbe> Probe;
        TItemNodeData* Item = nullptr;
    };

    void Pump();
    void QueuePump();
    TItemNodeData* NextWaiting();

    TQueue& FQueue;
    std::vector<TSlot> FSlots;
    // The waiting items are marked ProbeWaiting in their records, and the
    // newest is probed first: none at FScan or after it waits. The queue
    // only appends, so a removal leaves that true.
    std::size_t FScan = 0;
    // Asked for, taken before the others, the last first; an item no longer
    // waiting is passed over.
    std::vector<TItemNodeData*> FPreferred;
    std::size_t FWaitingCount = 0;
    std::size_t FBusy = 0;
    bool FPumpQueued = false;
    std::unique_ptr<QObject> FContext; // receives the queued next probe
    std::unique_ptr<QTimer> FHold;
};

extern TMediaProber* GMediaProber;

// Probes Items of a queue that have no facts yet and waits, in a local event
// loop, until they have them: for a check before a run and for the batch
// program. Uses the prober when one watches the queue, else Jobs probes of
// its own.
void ProbeAndWait(std::vector<TItemNodeData*> Items, int Jobs, TMediaProber* Prober);
