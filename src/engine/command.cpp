#include "engine/command.h"

#include "core/codepage.h"
#include "core/commandManager.h"
#include "core/overwriteManager.h"

#include "core/tickcount.h"

#include <QObject>

#include <algorithm>
#include <cmath>

#include <exception>

TCommand* GCommand = nullptr;

namespace {
// The exit code given to an item that cannot be launched at all.
constexpr std::uint32_t ExitCodeNoProfile = 1;
} // namespace

TCommand::TCommand(TVirtualStringTree* Tree)
    : Timer(std::make_unique<TTimer>())
    , Tree(Tree)
    , Process(std::make_unique<TDosCommand>())
    , FContext(std::make_unique<QObject>())
{
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
    Process->OnNewLine = [this](TObject*, const std::string& Line, TOutputType Type) {
        if (Type == otEntireLine)
            ReadLine(Line);
    };
    Process->OnTerminated = [this](TObject* Sender, std::uint32_t ExitCode) { FinishItem(Sender, ExitCode); };
    EncoderPath = ::EncoderPath();
    GOverwriteManager = new TOverwriteManager;
}

TCommand::~TCommand()
{
    FDestroying = true;
    FContext.reset();
    delete GOverwriteManager;
    GOverwriteManager = nullptr;
    Process->OnTerminated = nullptr;
    Process->OnNewLine = nullptr;
    Process.reset();
    RemovePartialOutput(CurrentOutput);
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
    StopRequested = false;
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
    if (Idle || StopRequested)
        return;
    StopRequested = true;
    Process->Stop();
}

void TCommand::Repaint()
{
    Tree->InvalidateNode(CurrentNode);
}

void TCommand::ConvertCurrent()
{
    std::string ext;
    std::string params;
    bool launchable = CurrentItem && GCommandManager;
    if (launchable) {
        try {
            ext = GCommandManager->GetExt(CurrentItem->Data.FormatIndex);
            params = GCommandManager->GetParams(CurrentItem->Data.FormatIndex);
        } catch (const std::exception&) {
            launchable = false;
        }
    }

    std::string source;
    if (CurrentItem) {
        OutputFolder = OutputFolderOf(CurrentItem->Data.SavePath);
        source = WideToAnsi(CurrentItem->Data.FileName);
        OutputName = OutputNameOf(source, ext);

        CurrentItem->Status = isConverting;
        CurrentItem->Data.Running = true;
    }
    Repaint();
    Tree->SetFocus();
    Tree->SetSelected(CurrentNode, true);

    if (!launchable) {
        // No profile for the item: it fails without an encoder, from the
        // event loop as an encoder's end would arrive.
        QMetaObject::invokeMethod(
            FContext.get(), [this] { FinishItem(Process.get(), ExitCodeNoProfile); }, Qt::QueuedConnection);
        return;
    }

    source = AbsolutePath(source);
    const std::string output = GOverwriteManager->UniqueName(AbsolutePath(OutputFolder + OutputName));
    CurrentOutput = output;
    Output.Clear();
    Progress.Reset();
    FItemStart = GetTickCount();
    Arguments = EncoderArguments(EncoderPath, source, params, output);
    Process->CommandLine = EncoderCommandLine(EncoderPath, source, params, output);
    Process->Arguments = Arguments;
    Process->Execute();
}

void TCommand::FinishItem(TObject* Sender, std::uint32_t ExitCode)
{
    if (FDestroying || Idle)
        return;
    const bool succeeded = ConversionSucceeded(ExitCode, CurrentOutput, Output);
    if (!succeeded)
        RemovePartialOutput(CurrentOutput);
    if (CurrentItem)
        CurrentItem->Data.FailReason = succeeded ? QString() : FailReason(ExitCode);
    CurrentOutput.clear();
    const std::uint32_t count = RunCount;
    if (count > 0) {
        Position = int((RunIndex + 1) * 100u / count);
        Raise(OnProgress, Sender, Position);
    }
    if (CurrentItem)
        CurrentItem->Status = succeeded ? isDone : isFailed;
    Repaint();
    Process->Stop();

    if (count == 0 || RunIndex >= count - 1) {
        EndRun(false);
    } else if (StopRequested) {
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

void TCommand::ReadLine(const std::string& Line)
{
    Output.Add(Line);
    Progress.Feed(Line);
    const double fraction = Progress.Fraction();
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

QString TCommand::FailReason(std::uint32_t ExitCode) const
{
    if (ExitCode == STILL_ACTIVE && StopRequested)
        return QStringLiteral("Stopped");
    if (CurrentOutput.empty() && ExitCode == ExitCodeNoProfile)
        return QStringLiteral("No such format in the format list");
    return AnsiToWide(FailureReason(ExitCode, EncoderPath, Output, Progress));
}

double TCommand::ItemFraction() const
{
    return Idle ? -1 : Progress.Fraction();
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
    return SecondsLeft(ItemFraction(), (GetTickCount() - FItemStart) / 1000.0);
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
    StopRequested = false;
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
