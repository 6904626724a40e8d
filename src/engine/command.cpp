#include "engine/command.h"

#include "core/commandManager.h"
#include "core/overwriteManager.h"
#include "core/tickcount.h"

#include <algorithm>
#include <cmath>

TCommand* GCommand = nullptr;

std::size_t TTreeQueue::Count() const
{
    return FTree ? FTree->TotalCount() : 0;
}

TItemNodeData& TTreeQueue::At(std::size_t Index)
{
    auto* data = FTree->GetNodeData<TItemNodeData>(FTree->GetNodeAtIndex(unsigned(Index)));
    if (!data)
        throw std::logic_error("a list node without an item record");
    return *data;
}

void TTreeQueue::Changed(std::size_t Index)
{
    FTree->InvalidateNode(FTree->GetNodeAtIndex(unsigned(Index)));
}

TCommand::TCommand(TVirtualStringTree* ATree)
    : Timer(std::make_unique<TTimer>())
    , Tree(ATree)
    , FQueue(ATree)
{
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
    EncoderPath = ::EncoderPath();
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
    if (!Idle || !Tree || Tree->TotalCount() == 0)
        return;
    std::vector<std::size_t> items;
    for (PVirtualNode node = NextNode(Tree->GetFirst()); node; node = NextNode(Tree->GetNext(node)))
        items.push_back(Tree->GetNodeIndex(node));
    if (items.empty())
        return;
    RunCount = std::uint32_t(items.size());
    Timer->SetEnabled(true);
    Idle = false;
    Position = 0;
    FRunStart = GetTickCount();
    FRunner->Start(GCommandManager, std::move(items));
}

PVirtualNode TCommand::NextNode(PVirtualNode Node) const
{
    if (!SkipDone)
        return Node;
    for (; Node; Node = Tree->GetNext(Node)) {
        const auto* data = Tree->GetNodeData<TItemNodeData>(Node);
        if (!data || data->Status != isDone)
            break;
    }
    return Node;
}

void TCommand::StopQueue()
{
    if (Idle)
        return;
    FRunner->Stop();
}

void TCommand::FollowFirstConverting()
{
    const std::vector<std::size_t> converting = FRunner->ConvertingItems();
    CurrentNode = converting.empty() ? nullptr : Tree->GetNodeAtIndex(unsigned(converting.front()));
    CurrentItem = Tree->GetNodeData<TItemNodeData>(CurrentNode);
    CurrentIndex = CurrentNode ? Tree->GetNodeIndex(CurrentNode) : 0;
}

void TCommand::ItemStarted(std::size_t Index)
{
    if (FDestroying)
        return;
    FollowFirstConverting();
    PVirtualNode node = Tree->GetNodeAtIndex(unsigned(Index));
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
        Position = std::max(Position, int(Finished() * 100u / RunCount));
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
    Idle = true;
    ElapsedSeconds = 0;
    Raise(OnQueueDone, Process, Stopped);
}

void TCommand::ReadLine()
{
    const std::uint32_t count = RunCount;
    if (count == 0 || Idle)
        return;
    const std::size_t converting = FRunner->ConvertingItems().size();
    // The same arithmetic as at an item's end, so the two meet exactly; the
    // converting items are never shown as ended before they are.
    const int position = int(std::floor(100.0 * FRunner->RunFraction()));
    if (position > Position && position <= int((Finished() + converting) * 100u / count)) {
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
    return SecondsLeft(RunFraction(), (GetTickCount() - FRunStart) / 1000.0);
}

void TCommand::TimerTick(TObject* Sender)
{
    for (std::size_t index : FRunner->ConvertingItems()) {
        std::uint32_t& pos = FQueue.At(index).Data.MarqueePos;
        pos = pos >= 74 ? 0 : pos + 1;
        FQueue.Changed(index);
    }
    ++ElapsedSeconds;
    Raise(OnTick, Sender);
}
