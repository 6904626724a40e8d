#include "batch/batchrunner.h"

#include "core/codepage.h"
#include "core/commandManager.h"
#include "core/programfolder.h"

#include <QObject>

#include <algorithm>
#include <exception>

TBatchRunner::TBatchRunner(std::vector<TBatchItem*> Queue, const TCommandManager& Catalogue, int Jobs)
    : FQueue(std::move(Queue))
    , FCatalogue(Catalogue)
    , FEncoder(EncoderPath())
    , FContext(std::make_unique<QObject>())
{
    // More encoders than items would only wait.
    const std::size_t slots = std::min<std::size_t>(std::size_t(std::max(Jobs, 1)), std::max<std::size_t>(FQueue.size(), 1));
    for (std::size_t i = 0; i < slots; ++i) {
        auto slot = std::make_unique<TSlot>();
        slot->Process = std::make_unique<TDosCommand>();
        TSlot* raw = slot.get();
        slot->Process->OnNewLine = [raw](TObject*, const std::string& Line, TOutputType Type) {
            if (Type != otEntireLine)
                return;
            raw->Tail.Add(Line);
            raw->Progress.Feed(Line);
        };
        slot->Process->OnTerminated = [this, raw](TObject*, std::uint32_t ExitCode) { Finish(*raw, ExitCode); };
        FSlots.push_back(std::move(slot));
    }
}

TBatchRunner::~TBatchRunner()
{
    FContext.reset();
    for (const auto& slot : FSlots) {
        slot->Process->OnTerminated = nullptr;
        slot->Process->OnNewLine = nullptr;
        slot->Process.reset();
        if (slot->Item)
            RemovePartialOutput(slot->Item->Output);
    }
}

void TBatchRunner::Start()
{
    QMetaObject::invokeMethod(
        FContext.get(), [this] { Pump(); }, Qt::QueuedConnection);
}

void TBatchRunner::Stop()
{
    if (FStopping)
        return;
    FStopping = true;
    bool running = false;
    for (const auto& slot : FSlots) {
        if (slot->Item) {
            running = true;
            slot->Process->Stop();
        }
    }
    if (!running)
        Pump();
}

void TBatchRunner::Pump()
{
    for (const auto& slot : FSlots) {
        while (!slot->Item && !FStopping && FNext < FQueue.size()) {
            TBatchItem& item = *FQueue[FNext++];
            if (!Launch(*slot, item))
                ItemEnded(item);
        }
    }
    const bool running = std::any_of(FSlots.begin(), FSlots.end(), [](const auto& slot) { return slot->Item != nullptr; });
    if (!running && !FDone && (FStopping || FNext == FQueue.size())) {
        FDone = true;
        Raise(OnDone, this);
    }
}

bool TBatchRunner::Launch(TSlot& slot, TBatchItem& item)
{
    std::string ext;
    std::string params;
    try {
        ext = FCatalogue.GetExt(item.FormatIndex);
        params = FCatalogue.GetParams(item.FormatIndex);
    } catch (const std::exception&) {
        item.Status = TBatchStatus::Failed;
        item.Message
            = "no format " + std::to_string(item.FormatIndex) + " in the format catalogue " + WideToAnsi(ProgramFolder()) + "command";
        return false;
    }
    const std::string source = AbsolutePath(WideToAnsi(item.FileName));
    item.Output = FNames.UniqueName(AbsolutePath(OutputFolderOf(item.SavePath) + OutputNameOf(source, ext)));
    FNames.Reserve(item.Output);
    item.Status = TBatchStatus::Converting;
    slot.Item = &item;
    slot.Tail.Clear();
    slot.Progress.Reset();
    slot.Clock.start();
    slot.Process->Arguments = EncoderArguments(FEncoder, source, params, item.Output);
    slot.Process->CommandLine = EncoderCommandLine(FEncoder, source, params, item.Output);
    slot.Process->Execute();
    return true;
}

void TBatchRunner::Finish(TSlot& slot, std::uint32_t exitCode)
{
    TBatchItem* item = slot.Item;
    if (!item)
        return;
    Raise(OnEncoderEnded, this);
    item->Seconds = double(slot.Clock.elapsed()) / 1000.0;
    const bool succeeded = ConversionSucceeded(exitCode, item->Output, slot.Tail);
    if (!succeeded)
        RemovePartialOutput(item->Output);
    FNames.Release(item->Output);
    // An encoder that a stop ended, by our kill or by the terminal's own
    // interrupt, was stopped, not failed.
    if (succeeded)
        item->Status = TBatchStatus::Done;
    else if (FStopping)
        item->Status = TBatchStatus::Stopped;
    else {
        item->Status = TBatchStatus::Failed;
        item->Message = FailureReason(exitCode, FEncoder, slot.Tail, slot.Progress);
    }
    slot.Item = nullptr;
    slot.Process->Stop();
    ItemEnded(*item);
    Pump();
}

void TBatchRunner::ItemEnded(TBatchItem& item)
{
    Raise(OnItemDone, this, item);
}

std::vector<TBatchRunner::TRunning> TBatchRunner::Running() const
{
    std::vector<TRunning> running;
    for (const auto& slot : FSlots) {
        if (!slot->Item)
            continue;
        const double spent = double(slot->Clock.elapsed()) / 1000.0;
        const double fraction = slot->Progress.Fraction();
        running.push_back({slot->Item, fraction, spent, fraction < 0 ? -1 : SecondsLeft(fraction, spent)});
    }
    std::sort(running.begin(), running.end(), [](const TRunning& a, const TRunning& b) { return a.Item->Number < b.Item->Number; });
    return running;
}
