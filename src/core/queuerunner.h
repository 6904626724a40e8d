#pragma once

// The queue runner of both programs: the items of a queue converted with up to
// N encoders at once.

#include "core/DosCommand.h"
#include "core/itemconversion.h"
#include "core/overwriteManager.h"
#include "core/queue.h"
#include "core/tobject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QObject;
class TCommandManager;

// Converts chosen items of a queue, in queue order, with up to Jobs encoders
// at once (an item whose output is being judged holds no encoder, so the
// next one starts meanwhile), each item by a TItemConversion: the catalogue's profile, an output
// name that no file and no running item has, done only with a usable output,
// and nothing left of an output that did not get done. An item that fails
// never stops the others. It writes each item's state, reason and marker to
// the queue, and tells the queue which item changed. The queue must not
// change while a run goes on.
class TQueueRunner : public TObject
{
public:
    // Names keeps the outputs the running items claimed; it outlives the runner.
    TQueueRunner(TQueue& Queue, TOverwriteManager& Names);
    // Kills the encoders still running and removes their outputs; no event
    // is raised from here on.
    ~TQueueRunner() override;

    // 1 or more; the next run takes it. More encoders than items would only
    // wait, so a run uses no more than it has items.
    void SetJobs(int Jobs);
    int Jobs() const { return FJobs; }

    // Begins a run of Items (queue positions, in queue order) with the
    // catalogue's profiles; the first items start before it returns. Nothing
    // happens during a run. A run of no items ends at once.
    void Start(const TCommandManager* Catalogue, std::vector<std::size_t> Items);
    // Kills the running encoders; their items end as stopped, and no other
    // item starts. OnQueueDone follows once they have ended.
    void Stop();

    bool Running() const { return FRunning; }
    bool Stopping() const { return FStopping; }
    // The items of the current (or last) run, and how many of them ended.
    std::size_t RunCount() const { return FItems.size(); }
    std::size_t Ended() const { return FEnded; }
    // Whether the run took the item at this queue position and it has not
    // ended yet.
    bool Converting(std::size_t Index) const { return Conversion(Index) != nullptr; }
    // The conversion of a converting item, or nullptr.
    const TItemConversion* Conversion(std::size_t Index) const;
    // How many items convert now.
    std::size_t ConvertingCount() const;
    // The positions of the converting items, in queue order.
    std::vector<std::size_t> ConvertingItems() const;
    // The run's part done, 0..1: the ended items and the converting items'
    // parts that can be told, each item weighed by its source's length.
    double RunFraction() const;
    // The ended items' part of the run, and that with the converting items
    // counted whole: what the run has surely done, and what it may show
    // before more items end. Percent, 0..100, rounded down.
    int EndedPercent() const { return Percent(FEndedWeight); }
    int ReachablePercent() const;

    // The process of the first encoder: the sender of the events.
    TDosCommand* Process() const { return FSlots.front()->Process.get(); }
    // How many encoders run now: the converting items less those whose
    // output is being judged.
    std::size_t EncodingCount() const;

    // Sender: Process(). An item's turn came: a handler that sets Skip passes
    // it over (it counts as ended, and nothing of it changes).
    TEvent<std::size_t /*Index*/, bool& /*Skip*/> OnTake;
    // Sender: Process(). The encoder of an item started (or the item could
    // not be launched; it ends from the event loop).
    TEvent<std::size_t /*Index*/> OnItemStarted;
    // Sender: Process(). A whole line of an item's encoder, after its
    // progress has taken it.
    TEvent<std::size_t /*Index*/> OnItemLine;
    // Sender: Process(). An encoder ended, before its item is judged, so that
    // a stop that came with the end can be made first.
    TNotifyEvent OnEncoderEnded;
    // Sender: Process(). An item ended; its state is in the queue and the
    // conversion tells the rest.
    TEvent<std::size_t /*Index*/, const TItemConversion&> OnItemEnded;
    // Sender: Process(). The run ended: no encoder runs and no item will
    // start. Stopped: a stop left items that never started.
    TEvent<bool /*Stopped*/> OnQueueDone;

private:
    struct TSlot
    {
        std::unique_ptr<TDosCommand> Process;
        // On Process; goes before it.
        std::unique_ptr<TItemConversion> Conversion;
        std::size_t Index = 0;
        std::size_t Position = 0; // in the run's items
        bool Busy = false;
    };

    // A slot with no item, made when all are busy.
    TSlot& FreeSlot();

    int Percent(double weight) const;
    void Pump();
    void Finish(TSlot& Slot);
    void AddSlots(std::size_t Count);

    TQueue& FQueue;
    const TCommandManager* FCatalogue = nullptr;
    TOverwriteManager& FNames;
    std::vector<std::unique_ptr<TSlot>> FSlots;
    std::vector<std::size_t> FItems;
    // Each run item's share of the run, by its length.
    std::vector<double> FWeights;
    double FTotalWeight = 0;
    double FEndedWeight = 0;
    std::size_t FNext = 0;
    std::size_t FEnded = 0;
    int FJobs = 1;
    bool FRunning = false;
    bool FStopping = false;
    bool FPumping = false;
    bool FDestroying = false;
};
