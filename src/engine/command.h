#pragma once

// The queue runner of the window (TCommand): the core's runner over the queue
// that the list shows.

#include "core/DosCommand.h"
#include "core/itemconversion.h"
#include "core/overwriteManager.h"
#include "core/queue.h"
#include "core/queuerunner.h"
#include "core/timer.h"
#include "core/tobject.h"
#include "engine/_consts.h"
#include "engine/queueview.h"
#include "platform/VirtualTrees.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// Converts the queue: one encoder run per top-level node of the list, in
// order, up to Jobs at once, with each item's status, the markers of the
// converting rows, the overall percentage and the elapsed seconds kept up to
// date. With one job at a time, one row converts after the other.
class TCommand : public TObject
{
public:
    // The list control shows the queue to convert (TQueueView).
    explicit TCommand(TVirtualStringTree* ATree);
    // Kills the running encoders and removes their unfinished outputs; no
    // event is raised from here on.
    ~TCommand() override;

    const std::unique_ptr<TTimer> Timer;
    std::int64_t ElapsedSeconds = 0;
    // False from StartQueue until the run has ended, just before OnQueueDone,
    // also while a stop request is being carried out: the list may be
    // changed only while Idle is true.
    bool Idle = true;
    TVirtualStringTree* Tree;
    // The first encoder's process: the sender of the runner's events.
    TDosCommand* Process = nullptr;
    QString EncoderPath;
    // The first converting item (by list order), its node and record.
    std::uint32_t CurrentIndex = 0;
    PVirtualNode CurrentNode = nullptr;
    TItemNodeData* CurrentItem = nullptr;
    // The overall position shown, 0..100: whole items when they end, and the
    // converting items' parts in between; it never moves back within a run.
    int Position = 0;

    // Sender: Process. Percent: items ended so far of all, 0..100.
    TEvent<int /*Percent*/> OnProgress;
    // Sender: Process. Stopped: a stop ended the run before its last item.
    TEvent<bool /*Stopped*/> OnQueueDone;
    // Sender: Timer.
    TNotifyEvent OnTick;
    // Sender: Process. Raised when Position grows during an item.
    TEvent<int /*Position*/> OnPosition;

    // How many items convert at once, 1 or more; a run takes it at its start.
    void SetJobs(int Jobs) { FRunner->SetJobs(Jobs); }
    int Jobs() const { return FRunner->Jobs(); }

    // Whether Node's item converts now.
    bool Converting(PVirtualNode Node) const;
    // A converting item's part done (0..1), negative when it cannot be told
    // or the item does not convert; without a node, the current item's.
    double ItemFraction(PVirtualNode Node) const;
    double ItemFraction() const { return ItemFraction(CurrentNode); }
    // Seconds left for a converting item and for the whole run, negative
    // while too little is done to tell.
    double ItemSecondsLeft(PVirtualNode Node) const;
    double ItemSecondsLeft() const { return ItemSecondsLeft(CurrentNode); }
    double RunSecondsLeft() const;
    // The run's part done, 0..1.
    double RunFraction() const;

    // Set before StartQueue: the run passes over the items that are done
    // and converts only the others, in list order.
    bool SkipDone = false;
    // The items the current run converts, and how many of them ended: what
    // the progress counts.
    std::uint32_t RunCount = 0;
    std::uint32_t Finished() const { return std::uint32_t(FRunner->Ended()); }

    // Starts a run at the first item (the first not done, with SkipDone);
    // does nothing during a run or with no item to convert.
    void StartQueue();
    // Starts a run of these queue positions, in queue order.
    void StartQueue(std::vector<std::size_t> Items);
    // Asks the running encoders to stop; the run ends once they have.
    void StopQueue();
    void TimerTick(TObject* Sender);

    // The encoder's arguments for the current item: the encoder, -i, the
    // source, the profile's parameters as words, the output.
    const QStringList& Arguments() const;

private:
    void ItemStarted(std::size_t Index);
    void ItemEnded(std::size_t Index);
    void QueueDone(bool Stopped);
    void ReadLine();
    void FollowFirstConverting();

    TQueue& FQueue;
    std::unique_ptr<TQueueRunner> FRunner;
    bool FDestroying = false;
    std::uint32_t FRunStart = 0; // tick count of the run's start
    QStringList FArguments;
};

extern TCommand* GCommand;
