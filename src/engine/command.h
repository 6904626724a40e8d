#pragma once

// The queue runner of the window (TCommand).

#include "core/DosCommand.h"
#include "core/itemconversion.h"
#include "core/overwriteManager.h"
#include "core/timer.h"
#include "core/tobject.h"
#include "engine/_consts.h"
#include "platform/VirtualTrees.h"

#include <QStringList>

#include <cstdint>
#include <memory>

// Converts the queue: one encoder run per top-level node of the list, in
// order, with the item's status, the marker of the converting row, the
// overall percentage and the elapsed seconds kept up to date.
class TCommand : public TObject
{
public:
    explicit TCommand(TVirtualStringTree* ATree);
    // Kills a running encoder and removes its unfinished output; no event is
    // raised from here on.
    ~TCommand() override;

    const std::unique_ptr<TTimer> Timer;
    std::int64_t ElapsedSeconds = 0;
    // False from StartQueue until the run has ended, just before OnQueueDone,
    // also while a stop request is being carried out: the list may be
    // changed only while Idle is true.
    bool Idle = true;
    TVirtualStringTree* Tree;
    std::unique_ptr<TDosCommand> Process;
    QString EncoderPath;
    std::uint32_t CurrentIndex = 0;
    QString OutputFolder;
    QString OutputName;
    PVirtualNode CurrentNode = nullptr;
    TItemNodeData* CurrentItem = nullptr;
    // The overall position shown, 0..100: whole items when they end, and the
    // converting item's part in between; it never moves back within a run.
    int Position = 0;

    // Sender: Process. Percent: items ended so far of all, 0..100.
    TEvent<int /*Percent*/> OnProgress;
    // Sender: Process. Stopped: a stop ended the run before its last item.
    TEvent<bool /*Stopped*/> OnQueueDone;
    // Sender: Timer.
    TNotifyEvent OnTick;
    // Sender: Process. Raised when Position grows during an item.
    TEvent<int /*Position*/> OnPosition;

    // The converting item's part done (0..1), negative when it cannot be told.
    double ItemFraction() const;
    // Seconds left for the converting item and for the whole run, negative
    // while too little is done to tell.
    double ItemSecondsLeft() const;
    double RunSecondsLeft() const;
    // The run's part done, 0..1.
    double RunFraction() const;

    // Set before StartQueue: the run passes over the items that are done
    // and converts only the others, in list order.
    bool SkipDone = false;
    // The items the current run converts, and the position among them of
    // the converting one (0 = first): what the progress counts.
    std::uint32_t RunCount = 0;
    std::uint32_t RunIndex = 0;
    // From Node on, the first node the run converts; none when there is none.
    PVirtualNode NextNode(PVirtualNode Node) const;

    // Starts a run at the first item (the first not done, with SkipDone);
    // does nothing during a run or with no item to convert.
    void StartQueue();
    // Asks the running encoder to stop; the run ends once it has.
    void StopQueue();
    void ConvertCurrent();
    void FinishItem(TObject* Sender, std::uint32_t ExitCode);
    void TimerTick(TObject* Sender);

    // The encoder's arguments for the current item: the encoder, -i, the
    // source, the profile's parameters as words, the output.
    const QStringList& Arguments() const;

private:
    void EndRun(bool Stopped);
    void ReadLine();
    void Repaint();

    // The current item's conversion, on Process; it goes before Process.
    std::unique_ptr<TItemConversion> FItem;
    bool FDestroying = false;
    std::uint32_t FRunStart = 0; // tick count of the run's start
};

extern TCommand* GCommand;
