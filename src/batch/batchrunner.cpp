#include "batch/batchrunner.h"

#include "core/commandManager.h"
#include "core/progress.h"

#include <QObject>

#include <algorithm>

TBatchRunner::TBatchRunner(std::vector<TBatchItem*> Queue, const TCommandManager& Catalogue, int Jobs)
    : FQueue(std::move(Queue))
    , FCatalogue(Catalogue)
    , FContext(std::make_unique<QObject>())
{
    // More encoders than items would only wait.
    const std::size_t slots = std::min<std::size_t>(std::size_t(std::max(Jobs, 1)), std::max<std::size_t>(FQueue.size(), 1));
    for (std::size_t i = 0; i < slots; ++i) {
        auto slot = std::make_unique<TSlot>();
        slot->Process = std::make_unique<TDosCommand>();
        slot->Conversion = std::make_unique<TItemConversion>(*slot->Process, FNames);
        TSlot* raw = slot.get();
        slot->Conversion->OnExited = [this](TObject*) { Raise(OnEncoderEnded, this); };
        slot->Conversion->OnEnded = [this, raw](TObject*, std::uint32_t) { Finish(*raw); };
        FSlots.push_back(std::move(slot));
    }
}

TBatchRunner::~TBatchRunner()
{
    FContext.reset();
    // Each conversion kills its encoder and removes its unfinished output.
    for (const auto& slot : FSlots) {
        slot->Conversion.reset();
        slot->Process.reset();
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
            slot->Conversion->Stop();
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
            // Refused when the lists were read: it ends without an encoder.
            if (item.Status == TItemState::Failed) {
                Raise(OnItemDone, this, item);
                continue;
            }
            item.Status = TItemState::Converting;
            slot->Item = &item;
            slot->Conversion->Start(&FCatalogue, item.FileName, item.FormatIndex, item.SavePath);
            item.Output = slot->Conversion->Output();
        }
    }
    const bool running = std::any_of(FSlots.begin(), FSlots.end(), [](const auto& slot) { return slot->Item != nullptr; });
    if (!running && !FDone && (FStopping || FNext == FQueue.size())) {
        FDone = true;
        Raise(OnDone, this);
    }
}

void TBatchRunner::Finish(TSlot& slot)
{
    TBatchItem* item = slot.Item;
    if (!item)
        return;
    const TItemConversion& conversion = *slot.Conversion;
    item->Seconds = conversion.Seconds();
    // An encoder that a stop ended, by our kill or by the terminal's own
    // interrupt (OnEncoderEnded makes that stop first), was stopped, not failed.
    item->Status = conversion.State();
    if (item->Status == TItemState::Failed)
        item->Message = conversion.Reason();
    slot.Item = nullptr;
    Raise(OnItemDone, this, *item);
    Pump();
}

std::vector<TBatchRunner::TRunning> TBatchRunner::Running() const
{
    std::vector<TRunning> running;
    for (const auto& slot : FSlots) {
        if (!slot->Item)
            continue;
        const double spent = slot->Conversion->Seconds();
        const double fraction = slot->Conversion->Progress().Fraction();
        running.push_back({slot->Item, fraction, spent, fraction < 0 ? -1 : SecondsLeft(fraction, spent)});
    }
    std::sort(running.begin(), running.end(), [](const TRunning& a, const TRunning& b) { return a.Item->Number < b.Item->Number; });
    return running;
}
