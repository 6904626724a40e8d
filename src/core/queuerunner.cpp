#include "core/queuerunner.h"

#include <QObject>

#include <algorithm>

TQueueRunner::TQueueRunner(TQueue& Queue, TOverwriteManager& Names)
    : FQueue(Queue)
    , FNames(Names)
{
    AddSlots(1);
}

TQueueRunner::~TQueueRunner()
{
    FDestroying = true;
    // Each conversion kills its encoder and removes its unfinished output.
    for (const auto& slot : FSlots) {
        slot->Conversion.reset();
        slot->Process.reset();
    }
}

void TQueueRunner::AddSlots(std::size_t Count)
{
    while (FSlots.size() < Count) {
        auto slot = std::make_unique<TSlot>();
        slot->Process = std::make_unique<TDosCommand>();
        slot->Conversion = std::make_unique<TItemConversion>(*slot->Process, FNames);
        TSlot* raw = slot.get();
        slot->Conversion->OnLine = [this, raw](TObject*, const std::string&) {
            if (raw->Busy)
                Raise(OnItemLine, Process(), raw->Index);
        };
        slot->Conversion->OnExited = [this](TObject*) { Raise(OnEncoderEnded, Process()); };
        slot->Conversion->OnEnded = [this, raw](TObject*, std::uint32_t) { Finish(*raw); };
        FSlots.push_back(std::move(slot));
    }
}

void TQueueRunner::SetJobs(int Jobs)
{
    FJobs = std::max(Jobs, 1);
}

void TQueueRunner::Start(const TCommandManager* Catalogue, std::vector<std::size_t> Items)
{
    if (FRunning)
        return;
    FCatalogue = Catalogue;
    FItems = std::move(Items);
    FNext = 0;
    FEnded = 0;
    FStopping = false;
    FRunning = true;
    AddSlots(std::min<std::size_t>(std::size_t(FJobs), std::max<std::size_t>(FItems.size(), 1)));
    Pump();
}

void TQueueRunner::Stop()
{
    if (!FRunning || FStopping)
        return;
    FStopping = true;
    bool converting = false;
    for (const auto& slot : FSlots) {
        if (slot->Busy) {
            converting = true;
            slot->Conversion->Stop();
        }
    }
    if (!converting)
        Pump();
}

void TQueueRunner::Pump()
{
    // An item that cannot be launched ends from the event loop, never inside
    // this loop; the guard keeps an end raised meanwhile from nesting.
    if (FPumping)
        return;
    FPumping = true;
    const std::size_t slots = std::min<std::size_t>(std::size_t(FJobs), FSlots.size());
    for (std::size_t i = 0; i < slots && !FDestroying; ++i) {
        TSlot& slot = *FSlots[i];
        while (!slot.Busy && !FStopping && FNext < FItems.size()) {
            const std::size_t index = FItems[FNext++];
            bool skip = false;
            Raise(OnTake, Process(), index, skip);
            if (skip) {
                ++FEnded;
                continue;
            }
            TItemNodeData& item = FQueue.At(index);
            item.Status = isConverting;
            item.Data.Running = true;
            item.Data.MarqueePos = 0;
            slot.Index = index;
            slot.Busy = true;
            FQueue.Changed(index);
            slot.Conversion->Start(FCatalogue, item.Data.FileName, item.Data.FormatIndex, item.Data.SavePath, &item.Data.Facts);
            Raise(OnItemStarted, Process(), index);
        }
    }
    FPumping = false;
    const bool converting = std::any_of(FSlots.begin(), FSlots.end(), [](const auto& slot) { return slot->Busy; });
    if (FRunning && !converting && (FStopping || FNext == FItems.size())) {
        FRunning = false;
        const bool stopped = FNext < FItems.size();
        Raise(OnQueueDone, Process(), stopped);
    }
}

void TQueueRunner::Finish(TSlot& Slot)
{
    if (!Slot.Busy || FDestroying)
        return;
    const TItemConversion& conversion = *Slot.Conversion;
    const std::size_t index = Slot.Index;
    TItemNodeData& item = FQueue.At(index);
    item.Data.FailReason = conversion.State() == TItemState::Done ? QString() : conversion.Reason();
    item.Status = std::int32_t(conversion.State());
    item.Data.Running = false;
    item.Data.MarqueePos = 0;
    Slot.Busy = false;
    ++FEnded;
    FQueue.Changed(index);
    Raise(OnItemEnded, Process(), index, conversion);
    Pump();
}

const TItemConversion* TQueueRunner::Conversion(std::size_t Index) const
{
    for (const auto& slot : FSlots)
        if (slot->Busy && slot->Index == Index)
            return slot->Conversion.get();
    return nullptr;
}

std::size_t TQueueRunner::ConvertingCount() const
{
    return std::size_t(std::count_if(FSlots.begin(), FSlots.end(), [](const auto& slot) { return slot->Busy; }));
}

std::vector<std::size_t> TQueueRunner::ConvertingItems() const
{
    std::vector<std::size_t> items;
    for (const auto& slot : FSlots)
        if (slot->Busy)
            items.push_back(slot->Index);
    std::sort(items.begin(), items.end());
    return items;
}

double TQueueRunner::RunFraction() const
{
    if (FItems.empty())
        return 0;
    double done = double(FEnded);
    for (const auto& slot : FSlots)
        if (slot->Busy)
            done += std::max(0.0, slot->Conversion->Progress().Fraction());
    return std::min(1.0, done / double(FItems.size()));
}
