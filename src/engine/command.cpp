#include "engine/command.h"

#include "core/codepage.h"
#include "core/commandManager.h"
#include "core/overwriteManager.h"

#include <QObject>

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
            Output.Add(Line);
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
    CurrentNode = Tree->GetFirst();
    CurrentItem = Tree->GetNodeData<TItemNodeData>(CurrentNode);
    CurrentIndex = Tree->GetNodeIndex(CurrentNode);
    Timer->SetEnabled(true);
    Idle = false;
    StopRequested = false;
    ConvertCurrent();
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
    Arguments = EncoderArguments(EncoderPath, source, params, output);
    Process->CommandLine = EncoderCommandLine(EncoderPath, source, params, output);
    Process->Arguments = Arguments;
    Process->Execute();
}

void TCommand::FinishItem(TObject* Sender, std::uint32_t ExitCode)
{
    if (FDestroying || Idle)
        return;
    // Exit code 0 alone is not enough: a full disk can end the encoder well
    // with nothing or a fragment written.
    const bool succeeded = ExitCode == 0 && OutputUsable(CurrentOutput) && !Output.WriteFailed();
    if (!succeeded)
        RemovePartialOutput(CurrentOutput);
    CurrentOutput.clear();
    const std::uint32_t count = Tree->TotalCount();
    if (count > 0)
        Raise(OnProgress, Sender, int((CurrentIndex + 1) * 100u / count));
    if (CurrentItem)
        CurrentItem->Status = succeeded ? isDone : isFailed;
    Repaint();
    Process->Stop();

    if (count == 0 || CurrentIndex >= count - 1) {
        EndRun(false);
    } else if (StopRequested) {
        EndRun(true);
    } else {
        if (CurrentItem) {
            CurrentItem->Data.Running = false;
            CurrentItem->Data.MarqueePos = 0;
        }
        Repaint();
        CurrentNode = Tree->GetNext(CurrentNode);
        CurrentItem = Tree->GetNodeData<TItemNodeData>(CurrentNode);
        CurrentIndex = Tree->GetNodeIndex(CurrentNode);
        ConvertCurrent();
    }
}

void TCommand::EndRun(bool Stopped)
{
    if (CurrentItem) {
        CurrentItem->Data.Running = false;
        CurrentItem->Data.MarqueePos = 0;
    }
    CurrentIndex = 0;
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
