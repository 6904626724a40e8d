#pragma once

// The batch runner: the items converted with several encoders at once, by the
// core's queue runner.

#include "batch/batchitems.h"
#include "core/DosCommand.h"
#include "core/itemconversion.h"
#include "core/overwriteManager.h"
#include "core/queue.h"
#include "core/queuerunner.h"
#include "core/tobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TCommandManager;

// Converts a queue of items with up to Jobs encoders at once: the core's
// queue runner over the batch items. Items start in queue order; each ends on
// its own; an item refused when the lists were read ends in its turn without
// an encoder.
class TBatchRunner : public TObject
{
public:
    // Converts the chosen items of Queue, the program's; their records are
    // the queue's own.
    TBatchRunner(TQueue& Queue, std::vector<TBatchItem*> Chosen, const TCommandManager& Catalogue, int Jobs);
    // Kills the encoders still running and removes their outputs; no event
    // is raised from here on.
    ~TBatchRunner() override;

    // Begins from the event loop, so that every event arrives there.
    void Start();
    // Kills the running encoders; their items end as stopped, and no other
    // item starts. OnDone follows once they have ended.
    void Stop();
    bool Stopping() const { return FStopping; }
    // Where the outputs being written are recorded (TOutputRecord).
    void SetRecordFolder(const QString& Folder) { FNames.SetRecordFolder(Folder); }

    // An item being converted, as the live line shows it.
    struct TRunning
    {
        const TBatchItem* Item;
        // Part done, 0..1, negative when it cannot be told.
        double Fraction;
        double Spent;
        // Negative while too little is done to tell.
        double SecondsLeft;
    };
    std::vector<TRunning> Running() const;

    // Sender: this runner; raised as each item ends.
    TEvent<const TBatchItem& /*Item*/> OnItemDone;
    // Sender: this runner; raised once, when no encoder runs and no item
    // will start.
    TNotifyEvent OnDone;
    // Sender: this runner; raised when an encoder has ended, before its item
    // is judged, so that a stop that came with the end (a terminal's
    // interrupt reaches the encoders too) can be made first.
    TNotifyEvent OnEncoderEnded;

private:
    void Done();

    std::vector<TBatchItem*> FItems;
    const TCommandManager& FCatalogue;
    TQueue& FQueue;
    // The chosen items' entries, by queue position.
    std::vector<TBatchItem*> FByIndex;
    TOverwriteManager FNames;
    // Goes before the names and the queue.
    std::unique_ptr<TQueueRunner> FRunner;
    std::unique_ptr<QObject> FContext; // receives the queued start
    bool FStopping = false;
    bool FDone = false;
};
