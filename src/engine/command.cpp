#include "engine/command.h"

#include "core/commandManager.h"
#include "core/overwriteManager.h"
#include "core/tickcount.h"

#include <algorithm>
#include <cmath>

TCommand* GCommand = nullptr;

namespace {
std::int32_t StatusOf(TItemState State)
{
    switch (State) {
    case TItemState::Waiting: return isWaiting;
    case TItemState::Converting: return isConverting;
    case TItemState::Done: return isDone;
    case TItemState::Failed:
    case TItemState::Stopped: break;
    }
    return isFailed;
}
} // namespace

TCommand::TCommand(TVirtualStringTree* ATree)
    : Timer(std::make_unique<TTimer>())
    , Tree(ATree)
    , Process(std::make_unique<TDosCommand>())
{
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
    EncoderPath = ::EncoderPath();
    GOverwriteManager = new TOverwriteManager;
    FItem = std::make_unique<TItemConversion>(*Process, *GOverwriteManager);
    FItem->OnLine = [this](TObject*, const std::string&) { ReadLine(); };
    FItem->OnEnded = [this](TObject* Sender, std::uint32_t ExitCode) { FinishItem(Sender, ExitCode); };
}

TCommand::~TCommand()
{
    FDestroying = true;
    // Kills the encoder and removes its unfinished output while the names'
    // keeper still exists.
    FItem.reset();
    delete GOverwriteManager;
    GOverwriteManager = nullptr;
    Process.reset();
    Timer->OnTimer = nullptr;
}

void TCommand::StartQueue()
{
    if (!Idle || !Tree || Tree->TotalCount() == 0)
        return;
    PVirtualNode first = NextNode(Tree->GetFirst());
    if (!first)
        return;
    RunCount = 0;
    for (PVirtualNode node = first; node; node = NextNode(Tree->GetNext(node)))
        ++RunCount;
    RunIndex = 0;
    CurrentNode = first;
    CurrentItem = Tree->GetNodeData<TItemNodeData>(CurrentNode);
    CurrentIndex = Tree->GetNodeIndex(CurrentNode);
    Timer->SetEnabled(true);
    Idle = false;
    Position = 0;
    FRunStart = GetTickCount();
    ConvertCurrent();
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
    FItem->Stop();
}

void TCommand::Repaint()
{
    Tree->InvalidateNode(CurrentNode);
}

void TCommand::ConvertCurrent()
{
    if (CurrentItem) {
        CurrentItem->Status = isConverting;
        CurrentItem->Data.Running = true;
    }
    Repaint();
    Tree->SetFocus();
    Tree->SetSelected(CurrentNode, true);

    const TItemData none{};
    const TItemData& data = CurrentItem ? CurrentItem->Data : none;
    FItem->Start(CurrentItem ? GCommandManager : nullptr, data.FileName, data.FormatIndex, data.SavePath);
    OutputFolder = FItem->OutputFolder();
    OutputName = FItem->OutputName();
}

void TCommand::FinishItem(TObject* Sender, std::uint32_t ExitCode)
{
    (void)ExitCode;
    if (FDestroying || Idle)
        return;
    const TItemState state = FItem->State();
    if (CurrentItem)
        CurrentItem->Data.FailReason = state == TItemState::Done ? QString() : FItem->Reason();
    const std::uint32_t count = RunCount;
    if (count > 0) {
        Position = int((RunIndex + 1) * 100u / count);
        Raise(OnProgress, Sender, Position);
    }
    if (CurrentItem)
        CurrentItem->Status = StatusOf(state);
    Repaint();

    if (count == 0 || RunIndex >= count - 1) {
        EndRun(false);
    } else if (FItem->StopRequested()) {
        EndRun(true);
    } else {
        if (CurrentItem) {
            CurrentItem->Data.Running = false;
            CurrentItem->Data.MarqueePos = 0;
        }
        Repaint();
        CurrentNode = NextNode(Tree->GetNext(CurrentNode));
        CurrentItem = Tree->GetNodeData<TItemNodeData>(CurrentNode);
        CurrentIndex = Tree->GetNodeIndex(CurrentNode);
        ++RunIndex;
        ConvertCurrent();
    }
}

void TCommand::ReadLine()
{
    const double fraction = FItem->Progress().Fraction();
    const std::uint32_t count = RunCount;
    if (fraction < 0 || count == 0 || Idle)
        return;
    // The same arithmetic as at an item's end, so the two meet exactly.
    const int position = int(std::floor(100.0 * (RunIndex + fraction) / count));
    if (position > Position && position <= int((RunIndex + 1) * 100u / count)) {
        Position = position;
        Raise(OnPosition, Process.get(), Position);
    }
}

const QStringList& TCommand::Arguments() const
{
    return FItem->Arguments();
}

double TCommand::ItemFraction() const
{
    return Idle ? -1 : FItem->Progress().Fraction();
}

double TCommand::RunFraction() const
{
    if (RunCount == 0)
        return 0;
    return std::min(1.0, (RunIndex + std::max(0.0, ItemFraction())) / RunCount);
}

double TCommand::ItemSecondsLeft() const
{
    if (Idle)
        return -1;
    return SecondsLeft(ItemFraction(), FItem->Seconds());
}

double TCommand::RunSecondsLeft() const
{
    if (Idle)
        return -1;
    return SecondsLeft(RunFraction(), (GetTickCount() - FRunStart) / 1000.0);
}

void TCommand::EndRun(bool Stopped)
{
    if (CurrentItem) {
        CurrentItem->Data.Running = false;
        CurrentItem->Data.MarqueePos = 0;
    }
    CurrentIndex = 0;
    RunIndex = 0;
    Timer->SetEnabled(false);
    Idle = true;
    ElapsedSeconds = 0;
    Repaint();
    Raise(OnQueueDone, Process.get(), Stopped);
}

void TCommand::TimerTick(TObject* Sender)
{
    if (CurrentItem) {
        std::uint32_t& pos = CurrentItem->Data.MarqueePos;
        pos = pos >= 74 ? 0 : pos + 1;
    }
    Repaint();
    ++ElapsedSeconds;
    Raise(OnTick, Sender);
}
