/*
 * Converts chosen queue items, a bounded number encoding at once, and tells of their starts, ends
 * and overall progress. Start weighs the items and calls Pump, which fills slots from the front of
 * the list. A conversion's end reaches Finish, which writes the outcome to the queue record, frees
 * the slot and calls Pump again; the last end raises OnQueueDone. Stop bars new items and stops
 * the busy slots, so the run closes through the same path.
 */
#include "core/queuerunner.h"

#include <QObject>

#include <algorithm>
#include <cmath>

TQueueRunner::TQueueRunner(TQueue& Queue, TOverwriteManager& Names)
    : FQueue(Queue)
    , FNames(Names)
{
    AddSlots(1);
}

TQueueRunner::~TQueueRunner()
{
    // Set first, so that an end raised while the conversions go neither touches the queue nor
    // launches another item.
    FDestroying = true;
    // Each conversion kills its encoder and removes its unfinished output.
    for (const auto& slot : FSlots) {
        // The conversion goes first because it was built on a reference to the process.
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
        // The callbacks keep this pointer; growing FSlots moves only the owning pointers, not the
        // slot itself.
        TSlot* raw = slot.get();
        slot->Conversion->OnLine = [this, raw](TObject*, const std::string&) {
            if (raw->Busy)
                Raise(OnItemLine, Process(), raw->Index);
        };
        slot->Conversion->OnExited = [this](TObject*) { Raise(OnEncoderEnded, Process()); };
        // Judging the output needs no encoder: the next item takes its place.
        slot->Conversion->OnJudging = [this](TObject*) { Pump(); };
        slot->Conversion->OnEnded = [this, raw](TObject*, std::uint32_t) { Finish(*raw); };
        FSlots.push_back(std::move(slot));
    }
}

void TQueueRunner::SetJobs(int Jobs)
{
    // Takes effect at the next Pump; a lower number lets running encoders finish.
    FJobs = std::max(Jobs, 1);
}

// Items are positions in the queue, read unchecked, so they must stay valid until the run ends. A
// call during a run does nothing.
void TQueueRunner::Start(const TCommandManager* Catalogue, std::vector<std::size_t> Items)
{
    if (FRunning)
        return;
    FCatalogue = Catalogue;
    FItems = std::move(Items);
    FNext = 0;
    FEnded = 0;
    // Each item counts by its length: a run of one long film and nine short
    // clips is not nine tenths done after the clips. An item whose length is
    // not known counts as the average of those that are known.
    FWeights.assign(FItems.size(), -1);
    double known = 0;
    std::size_t knownCount = 0;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TMediaFacts& facts = FQueue.At(FItems[i]).Data.Facts;
        if (facts.IsMedia() && facts.Duration > 0) {
            FWeights[i] = facts.Duration;
            known += facts.Duration;
            ++knownCount;
        }
    }
    // Lengths 60, unknown and 120 weigh 60, 90 and 120, in all 270; with none known, every item
    // weighs 1.
    const double average = knownCount > 0 ? known / double(knownCount) : 1;
    FTotalWeight = 0;
    for (double& weight : FWeights) {
        if (weight < 0)
            weight = average;
        FTotalWeight += weight;
    }
    FEndedWeight = 0;
    FStopping = false;
    FRunning = true;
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
    // With no busy slot no Finish will come, so the run is closed from here.
    if (!converting)
        Pump();
}

TQueueRunner::TSlot& TQueueRunner::FreeSlot()
{
    for (const auto& slot : FSlots)
        if (!slot->Busy)
            return *slot;
    // A slot whose output is being judged is busy but not counted as encoding, so even one job can
    // need a second slot.
    AddSlots(FSlots.size() + 1);
    return *FSlots.back();
}

void TQueueRunner::Pump()
{
    // An item that cannot be launched ends from the event loop, never inside
    // this loop; the guard keeps an end raised meanwhile from nesting.
    if (FPumping)
        return;
    FPumping = true;
    while (!FDestroying && !FStopping && FNext < FItems.size() && EncodingCount() < std::size_t(FJobs)) {
        const std::size_t index = FItems[FNext++];
        bool skip = false;
        Raise(OnTake, Process(), index, skip);
        // A skipped item counts as ended with its full weight, so progress can still reach the
        // whole.
        if (skip) {
            ++FEnded;
            FEndedWeight += FWeights[FNext - 1];
            continue;
        }
        TSlot& slot = FreeSlot();
        TItemNodeData& item = FQueue.At(index);
        item.Status = isConverting;
        item.Data.Running = true;
        item.Data.MarqueePos = 0;
        slot.Index = index;
        slot.Position = FNext - 1;
        slot.Busy = true;
        FQueue.Changed(index);
        slot.Conversion->Start(FCatalogue, item.Data.FileName, item.Data.FormatIndex, item.Data.SavePath, &item.Data.Facts);
        Raise(OnItemStarted, Process(), index);
    }
    FPumping = false;
    if (FRunning && ConvertingCount() == 0 && (FStopping || FNext == FItems.size())) {
        // Cleared before the event, so that its handler may call Start.
        FRunning = false;
        // Stopping during the last item still reports a full run: with 3 of 3 items taken, this is
        // false.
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
    FEndedWeight += FWeights[Slot.Position];
    FQueue.Changed(index);
    // Raised before Pump, which may give this slot and its conversion to the next item.
    Raise(OnItemEnded, Process(), index, conversion);
    Pump();
}

// Rounds down; the tiny addition keeps 57.99999999999 from becoming 57.
int TQueueRunner::Percent(double weight) const
{
    // Multiplied first, so that equal weights give whole numbers exactly.
    return FTotalWeight > 0 ? int(std::floor(100.0 * weight / FTotalWeight + 1e-9)) : 0;
}

int TQueueRunner::ReachablePercent() const
{
    // Running items count in full: weights 60 ended and 90 running of 270 give 55.
    double weight = FEndedWeight;
    for (const auto& slot : FSlots)
        if (slot->Busy)
            weight += FWeights[slot->Position];
    return Percent(weight);
}

const TItemConversion* TQueueRunner::Conversion(std::size_t Index) const
{
    for (const auto& slot : FSlots)
        if (slot->Busy && slot->Index == Index)
            return slot->Conversion.get();
    return nullptr;
}

std::size_t TQueueRunner::EncodingCount() const
{
    return std::size_t(
        std::count_if(FSlots.begin(), FSlots.end(), [](const auto& slot) { return slot->Busy && !slot->Conversion->Judging(); }));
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
    double done = FEndedWeight;
    // An unknown fraction is negative and counts as nothing done until the item ends.
    for (const auto& slot : FSlots)
        if (slot->Busy)
            done += FWeights[slot->Position] * std::max(0.0, slot->Conversion->Progress().Fraction());
    return FTotalWeight > 0 ? std::min(1.0, done / FTotalWeight) : 0;
}
