#include "batch/batchrunner.h"

#include "core/commandManager.h"
#include "core/progress.h"

#include <QObject>

#include <algorithm>

TBatchRunner::TBatchRunner(TQueue& Queue, std::vector<TBatchItem*> Chosen, const TCommandManager& Catalogue, int Jobs)
    : FItems(std::move(Chosen))
    , FCatalogue(Catalogue)
    , FQueue(Queue)
    , FByIndex(Queue.Count(), nullptr)
    , FRunner(std::make_unique<TQueueRunner>(FQueue, FNames))
    , FContext(std::make_unique<QObject>())
{
    for (TBatchItem* item : FItems)
        FByIndex[std::size_t(item->Number - 1)] = item;
    FRunner->SetJobs(Jobs);
    // Refused when the lists were read: it ends without an encoder.
    FRunner->OnTake = [this](TObject*, std::size_t Index, bool& Skip) {
        TBatchItem& item = *FByIndex[Index];
        if (item.Status() != TItemState::Failed)
            return;
        Skip = true;
        Raise(OnItemDone, this, item);
    };
    FRunner->OnItemStarted = [this](TObject*, std::size_t Index) {
        // One that could not be launched has ended already, without an output.
        if (const TItemConversion* conversion = FRunner->Conversion(Index))
            FByIndex[Index]->Output = conversion->Output();
    };
    FRunner->OnEncoderEnded = [this](TObject*) { Raise(OnEncoderEnded, this); };
    // The state and the reason are in the record; an encoder that a stop
    // ended, by our kill or by the terminal's own interrupt (OnEncoderEnded
    // makes that stop first), was stopped, not failed.
    FRunner->OnItemEnded = [this](TObject*, std::size_t Index, const TItemConversion& Conversion) {
        TBatchItem& item = *FByIndex[Index];
        item.Output = Conversion.Output();
        item.Seconds = Conversion.Seconds();
        Raise(OnItemDone, this, item);
    };
    FRunner->OnQueueDone = [this](TObject*, bool) { Done(); };
}

TBatchRunner::~TBatchRunner()
{
    FContext.reset();
    // Each conversion kills its encoder and removes its unfinished output.
    FRunner.reset();
}

void TBatchRunner::Start()
{
    QMetaObject::invokeMethod(
        FContext.get(),
        [this] {
            if (FStopping || FDone)
                return;
            std::vector<std::size_t> chosen;
            chosen.reserve(FItems.size());
            for (const TBatchItem* item : FItems)
                chosen.push_back(std::size_t(item->Number - 1));
            FRunner->Start(&FCatalogue, std::move(chosen));
        },
        Qt::QueuedConnection);
}

void TBatchRunner::Stop()
{
    if (FStopping)
        return;
    FStopping = true;
    if (FRunner->Running())
        FRunner->Stop();
    else
        Done();
}

void TBatchRunner::Done()
{
    if (FDone)
        return;
    FDone = true;
    Raise(OnDone, this);
}

std::vector<TBatchRunner::TRunning> TBatchRunner::Running() const
{
    std::vector<TRunning> running;
    for (std::size_t index : FRunner->ConvertingItems()) {
        const TItemConversion* conversion = FRunner->Conversion(index);
        const double spent = conversion->Seconds();
        const double fraction = conversion->Progress().Fraction();
        running.push_back({FByIndex[index], fraction, spent, fraction < 0 ? -1 : SecondsLeft(fraction, spent)});
    }
    return running;
}
