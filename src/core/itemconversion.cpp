#include "core/itemconversion.h"

#include "core/commandManager.h"
#include "core/programfolder.h"

#include <QObject>

#include <exception>

TItemConversion::TItemConversion(TDosCommand& Process, TOverwriteManager& Names)
    : FProcess(Process)
    , FNames(Names)
    , FEncoder(EncoderPath())
    , FContext(std::make_unique<QObject>())
{
    FProcess.OnNewLine = [this](TObject* Sender, const std::string& Line, TOutputType Type) {
        if (Type != otEntireLine)
            return;
        FTail.Add(Line);
        FProgress.Feed(Line);
        if (FRecord)
            FRecord->Alive();
        Raise(OnLine, Sender, Line);
    };
    FProcess.OnTerminated = [this](TObject* Sender, std::uint32_t ExitCode) {
        if (!Running())
            return;
        Raise(OnExited, Sender);
        Ended(ExitCode);
    };
}

TItemConversion::~TItemConversion()
{
    FContext.reset();
    FProcess.OnTerminated = nullptr;
    FProcess.OnNewLine = nullptr;
    // The encoder must be gone before its output is removed, or it could
    // make the file anew.
    FProcess.Abort();
    Unclaim();
    FRecord.reset();
}

void TItemConversion::Start(
    const TCommandManager* Catalogue, const QString& FileName, int FormatIndex, const QString& SavePath, const TMediaFacts* Facts)
{
    QString ext;
    QString params;
    bool known = Catalogue != nullptr;
    if (known) {
        try {
            ext = Catalogue->GetExt(FormatIndex);
            params = Catalogue->GetParams(FormatIndex);
        } catch (const std::exception&) {
            known = false;
        }
    }
    const QString source = AbsolutePath(FileName);
    FOutputFolder = OutputFolderOf(SavePath);
    FOutputName = OutputNameOf(source, ext);
    FOutput.clear();
    FArguments.clear();
    FTail.Clear();
    FProgress.Reset();
    FReason.clear();
    FStopRequested = false;
    FExpected = known && Facts ? ::ExpectedSeconds(*Facts, SplitWords(params)) : -1;
    FOutputProbe.reset();
    FSeconds = 0;
    FClock.start();
    FState = TItemState::Converting;

    if (!known) {
        FReason = Catalogue
            ? Catalogue->UnknownFormat(FormatIndex)
            : QStringLiteral("no format %1 in the format catalogue %2command").arg(QString::number(FormatIndex), ProgramFolder());
        QMetaObject::invokeMethod(
            FContext.get(), [this] { Ended(ExitCodeNoProfile); }, Qt::QueuedConnection);
        return;
    }

    // The name is claimed on the file system before the encoder starts, and
    // the encoder may then overwrite that claim (and nothing else). A folder
    // that cannot take the claim is left to the encoder, which reports it
    // and, without leave to overwrite, touches nothing.
    const QString wanted = AbsolutePath(FOutputFolder + FOutputName);
    QString error;
    FClaim = FNames.Claim(wanted, error);
    FOutput = FClaim.Empty() ? FNames.UniqueName(wanted) : FClaim.Path;
    FRecord = TOutputRecord::Make(FNames.RecordFolder(), FClaim, source);
    const bool overwrite = !FClaim.Empty();
    FArguments = EncoderArguments(FEncoder, source, params, FOutput, overwrite);
    FProcess.Arguments = FArguments;
    FProcess.CommandLine = EncoderCommandLine(FEncoder, source, params, FOutput, overwrite);
    FProcess.Execute();
}

void TItemConversion::Stop()
{
    if (!Running() || FStopRequested)
        return;
    FStopRequested = true;
    FProcess.Stop();
}

double TItemConversion::Seconds() const
{
    return Running() ? double(FClock.elapsed()) / 1000.0 : FSeconds;
}

void TItemConversion::Ended(std::uint32_t exitCode)
{
    FSeconds = double(FClock.elapsed()) / 1000.0;
    const bool launched = !FArguments.empty();
    const bool encoded = launched && ConversionSucceeded(exitCode, FOutput, FTail);
    // Done only for the file this item claimed: another program may have
    // moved a file over the name while the encoder wrote.
    const bool replaced = encoded && !FClaim.Empty() && !FClaim.Holds();
    if (encoded && !replaced && FExpected >= 0 && !FStopRequested) {
        // The encoder may end well on a source cut short (an interrupted
        // download): done only for the whole length.
        FOutputProbe = std::make_unique<TMediaProbe>();
        FOutputProbe->OnDone = [this, exitCode](TObject*, const TMediaFacts& Output) {
            Judge(exitCode, true, false, LengthShortfall(FExpected, JudgedSeconds(Output)));
        };
        // Beside the next item's encoder, which it must not slow down.
        FOutputProbe->Start(FOutput, true);
        Raise(OnJudging, &FProcess);
        return;
    }
    Judge(exitCode, encoded, replaced, {});
}

void TItemConversion::Judge(std::uint32_t exitCode, bool encoded, bool replaced, const QString& shortfall)
{
    const bool launched = !FArguments.empty();
    const bool succeeded = encoded && !replaced && shortfall.isEmpty();
    if (succeeded) {
        FNames.Release(FClaim.Path);
        FClaim = TOutputClaim{};
        FState = TItemState::Done;
    } else {
        Unclaim();
    }
    // The item is over, well or not: nothing of it is left unfinished.
    FRecord.reset();
    if (!succeeded) {
        if (FStopRequested && launched) {
            FState = TItemState::Stopped;
            FReason = QStringLiteral("Stopped");
        } else {
            FState = TItemState::Failed;
            if (replaced)
                FReason = QStringLiteral("the output was replaced during the conversion");
            else if (!shortfall.isEmpty())
                FReason = shortfall;
            else if (launched)
                FReason = FailureReason(exitCode, FEncoder, FTail, FProgress);
        }
    }
    // Releases the finished child.
    FProcess.Stop();
    Raise(OnEnded, &FProcess, exitCode);
}

void TItemConversion::Unclaim()
{
    if (FClaim.Empty())
        return;
    FNames.Release(FClaim.Path);
    FClaim.RemoveFile();
}
