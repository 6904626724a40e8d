/*
 * Runs the queue behind a list control through one TQueueRunner and turns the runner's callbacks
 * into state and events for the window. StartQueue picks the positions, sets up the run's state
 * and hands over to the runner. ItemStarted, ReadLine and ItemEnded then follow the items, until
 * QueueDone makes the object idle again. Position is shared by ReadLine and ItemEnded, and both
 * let it only grow within a run.
 */
#include "engine/command.h"

#include "core/commandManager.h"
#include "core/overwriteManager.h"
#include "core/tickcount.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

TCommand* GCommand = nullptr;

namespace {
// FQueue is a reference and must be bound in the constructor's initializer list, so a missing
// queue throws here. The list's TQueueView therefore has to exist before the TCommand.
TQueue& ShownQueue(TVirtualStringTree* Tree)
{
    TQueue* queue = QueueOf(Tree);
    if (!queue)
        throw std::logic_error("the runner needs a list that shows a queue");
    return *queue;
}
} // namespace

TCommand::TCommand(TVirtualStringTree* ATree)
    : Timer(std::make_unique<TTimer>())
    , Tree(ATree)
    , FQueue(ShownQueue(ATree))
{
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
    // The leading :: is needed because the member of the same name hides the function.
    EncoderPath = ::EncoderPath();
    // Created before the runner, which is given a reference to it; the destructor takes them down
    // in the opposite order.
    GOverwriteManager = new TOverwriteManager;
    FRunner = std::make_unique<TQueueRunner>(FQueue, *GOverwriteManager);
    Process = FRunner->Process();
    FRunner->OnItemStarted = [this](TObject*, std::size_t Index) { ItemStarted(Index); };
    FRunner->OnItemLine = [this](TObject*, std::size_t) { ReadLine(); };
    FRunner->OnItemEnded = [this](TObject*, std::size_t Index, const TItemConversion&) { ItemEnded(Index); };
    FRunner->OnQueueDone = [this](TObject*, bool Stopped) { QueueDone(Stopped); };
}

TCommand::~TCommand()
{
    // Set before the runner goes, so that ItemEnded and QueueDone, if called while it is torn
    // down, return before they touch the list or raise an event.
    FDestroying = true;
    // Kills the encoders and removes their unfinished outputs while the
    // names' keeper still exists.
    FRunner.reset();
    delete GOverwriteManager;
    GOverwriteManager = nullptr;
    Timer->OnTimer = nullptr;
}

void TCommand::StartQueue()
{
    if (!Idle || FQueue.Empty())
        return;
    // With SkipDone and the statuses done, waiting, done, waiting this collects 1 and 3. If every
    // item is done the list stays empty, and the overload below returns without starting.
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < FQueue.Count(); ++i)
        if (!SkipDone || FQueue.At(i).Status != isDone)
            items.push_back(i);
    StartQueue(std::move(items));
}

void TCommand::StartQueue(std::vector<std::size_t> Items)
{
    if (!Idle || Items.empty())
        return;
    // The count is taken before Items is moved away. The run's state is complete before Start, so
    // a callback from inside it is not dropped: ReadLine ignores lines while Idle is true.
    RunCount = std::uint32_t(Items.size());
    Timer->SetEnabled(true);
    Idle = false;
    Position = 0;
    FRunStart = GetTickCount();
    FRunner->Start(GCommandManager, std::move(Items));
}

void TCommand::StopQueue()
{
    if (Idle)
        return;
    FRunner->Stop();
}

// With items 2 and 5 converting and 2 being judged, the order becomes 5, 2 and item 5 is current.
// When nothing converts the index is 0, which is also a real position, so test CurrentNode or
// CurrentItem instead.
void TCommand::FollowFirstConverting()
{
    std::vector<std::size_t> converting = FRunner->ConvertingItems();
    // An item whose output is only being judged gives way to the one whose
    // encoder runs.
    std::stable_partition(
        converting.begin(), converting.end(), [this](std::size_t index) { return !FRunner->Conversion(index)->Judging(); });
    CurrentIndex = converting.empty() ? 0 : std::uint32_t(converting.front());
    CurrentNode = converting.empty() ? nullptr : NodeOf(Tree, CurrentIndex);
    CurrentItem = converting.empty() ? nullptr : &FQueue.At(CurrentIndex);
}

void TCommand::ItemStarted(std::size_t Index)
{
    if (FDestroying)
        return;
    FollowFirstConverting();
    PVirtualNode node = NodeOf(Tree, Index);
    Tree->SetFocus();
    Tree->SetSelected(node, true);
    if (const TItemConversion* conversion = FRunner->Conversion(Index))
        FArguments = conversion->Arguments();
}

void TCommand::ItemEnded(std::size_t Index)
{
    (void)Index;
    if (FDestroying)
        return;
    if (RunCount > 0) {
        // Whole items only: the converting items' parts come back with
        // their next lines, never lower than what was shown.
        Position = std::max(Position, FRunner->EndedPercent());
        Raise(OnProgress, Process, Position);
    }
    FollowFirstConverting();
}

void TCommand::QueueDone(bool Stopped)
{
    if (FDestroying)
        return;
    CurrentIndex = 0;
    CurrentNode = nullptr;
    CurrentItem = nullptr;
    Timer->SetEnabled(false);
    // Idle is true before the event goes out, so a handler may change the list or start the next
    // run. Position and RunCount keep the finished run's values until then.
    Idle = true;
    ElapsedSeconds = 0;
    Raise(OnQueueDone, Process, Stopped);
}

void TCommand::ReadLine()
{
    if (RunCount == 0 || Idle)
        return;
    // The same arithmetic as at an item's end, so the two meet exactly; the
    // converting items are never shown as ended before they are.
    const int position = int(std::floor(100.0 * FRunner->RunFraction()));
    if (position > Position && position <= FRunner->ReachablePercent()) {
        Position = position;
        Raise(OnPosition, Process, Position);
    }
}

const QStringList& TCommand::Arguments() const
{
    return FArguments;
}

bool TCommand::Converting(PVirtualNode Node) const
{
    return !Idle && Node && FRunner->Converting(Tree->GetNodeIndex(Node));
}

double TCommand::ItemFraction(PVirtualNode Node) const
{
    if (Idle || !Node)
        return -1;
    const TItemConversion* conversion = FRunner->Conversion(Tree->GetNodeIndex(Node));
    return conversion ? conversion->Progress().Fraction() : -1;
}

double TCommand::RunFraction() const
{
    // Tests RunCount and not Idle, so the runner is still asked after a run has ended; before the
    // first run the answer is 0.
    return RunCount == 0 ? 0 : FRunner->RunFraction();
}

double TCommand::ItemSecondsLeft(PVirtualNode Node) const
{
    if (Idle || !Node)
        return -1;
    const TItemConversion* conversion = FRunner->Conversion(Tree->GetNodeIndex(Node));
    return conversion ? SecondsLeft(conversion->Progress().Fraction(), conversion->Seconds()) : -1;
}

double TCommand::RunSecondsLeft() const
{
    if (Idle)
        return -1;
    // Milliseconds become seconds here: a quarter done after 30000 ms is passed on as 0.25 and
    // 30.0.
    return SecondsLeft(RunFraction(), (GetTickCount() - FRunStart) / 1000.0);
}

void TCommand::TimerTick(TObject* Sender)
{
    for (std::size_t index : FRunner->ConvertingItems()) {
        std::uint32_t& pos = FQueue.At(index).Data.MarqueePos;
        // The marker runs through 75 positions, 0 to 74: 73 becomes 74, and 74 becomes 0.
        pos = pos >= 74 ? 0 : pos + 1;
        FQueue.Changed(index);
    }
    ++ElapsedSeconds;
    Raise(OnTick, Sender);
}
