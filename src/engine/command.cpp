#include "engine/command.h"

#include "engine/commandManager.h"
#include "engine/overwriteManager.h"
#include "platform/codepage.h"
#include "platform/programfolder.h"

#include <QFileInfo>
#include <QObject>

#include <exception>

TCommand* GCommand = nullptr;
std::string GlobalSavePath;

namespace {
// The exit code given to an item that cannot be launched at all.
constexpr std::uint32_t ExitCodeNoProfile = 1;

// Relative paths are taken from the current folder, so that no name can
// reach the encoder looking like an option or a protocol.
std::string Absolute(const std::string& path)
{
    const QString wide = AnsiToWide(path);
    return QFileInfo(wide).isAbsolute() ? path : WideToAnsi(QFileInfo(wide).absoluteFilePath());
}

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}
}

TCommand::TCommand(TVirtualStringTree* Tree)
    : Timer(new TTimer)
    , Tree(Tree)
    , Process(new TDosCommand)
    , FContext(std::make_unique<QObject>())
{
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
    Process->OnNewLine = [](TObject*, const std::string&, TOutputType) {};
    Process->OnTerminated = [this](TObject* Sender, std::uint32_t ExitCode) { FinishItem(Sender, ExitCode); };
    EncoderPath = WideToAnsi(ProgramFolder()) + "bin/ffmpeg";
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
    delete Process;
    Timer->OnTimer = nullptr;
    delete Timer;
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
        const QString savePath = CurrentItem->Data.SavePath;
        OutputFolder = WideToAnsi(savePath);
        if (savePath.isEmpty()) {
            OutputFolder = GlobalSavePath;
            if (OutputFolder.empty())
                OutputFolder = WideToAnsi(ProgramFolder()) + "convert/";
        }
        if (!OutputFolder.empty() && OutputFolder.back() != '/')
            OutputFolder += '/';
        source = WideToAnsi(CurrentItem->Data.FileName);
        OutputName = source.substr(source.rfind('/') + 1);
        const std::size_t dot = OutputName.rfind('.');
        if (dot != std::string::npos)
            OutputName.erase(dot);
        OutputName += "." + ext;

        CurrentItem->Status = isConverting;
        CurrentItem->Data.Running = true;
    }
    Repaint();
    Tree->SetFocus();
    Tree->SetSelected(CurrentNode, true);

    if (!launchable) {
        // No profile for the item: it fails without an encoder, from the
        // event loop as an encoder's end would arrive.
        QMetaObject::invokeMethod(FContext.get(), [this] { FinishItem(Process, ExitCodeNoProfile); }, Qt::QueuedConnection);
        return;
    }

    source = Absolute(source);
    const std::string output = GOverwriteManager->UniqueName(Absolute(OutputFolder + OutputName));
    Arguments = {EncoderPath, "-i", source};
    for (std::string& word : SplitWords(params))
        Arguments.push_back(std::move(word));
    Arguments.push_back(output);

    Process->CommandLine = Quoted(EncoderPath) + " -i " + Quoted(source) + " " + params + " " + Quoted(output);
    Process->Arguments = Arguments;
    Process->Execute();
}

void TCommand::FinishItem(TObject* Sender, std::uint32_t ExitCode)
{
    if (FDestroying || Idle)
        return;
    const bool succeeded = ExitCode == 0;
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
    Raise(OnQueueDone, Process, Stopped);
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
