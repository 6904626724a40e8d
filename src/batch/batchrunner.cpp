#include "batch/batchrunner.h"

#include "core/commandManager.h"
#include "core/progress.h"

#include <QObject>

#include <algorithm>
#include <numeric>

TBatchRunner::TBatchRunner(std::vector<TBatchItem*> Queue, const TCommandManager& Catalogue, int Jobs)
    : FItems(std::move(Queue))
    , FCatalogue(Catalogue)
    , FRunner(std::make_unique<TQueueRunner>(FQueue, FNames))
    , FContext(std::make_unique<QObject>())
{
    FQueue.Reserve(FItems.size());
    for (const TBatchItem* item : FItems) {
        TItemData data;
        data.FileName = item->FileName;
        data.FormatIndex = item->FormatIndex;
        data.SavePath = item->SavePath;
        FQueue.Append(std::move(data));
    }
    FRunner->SetJobs(Jobs);
    // Refused when the lists were read: it ends without an encoder.
    FRunner->OnTake = [this](TObject*, std::size_t Index, bool& Skip) {
        TBatchItem& item = *FItems[Index];
        if (item.Status != TItemState::Failed)
            return;
        Skip = true;
        Raise(OnItemDone, this, item);
    };
    FRunner->OnItemStarted = [this](TObject*, std::size_t Index) {
        TBatchItem& item = *FItems[Index];
        if (item.Status != TItemState::Waiting)
            return; // it could not be launched and ended already
        item.Status = TItemState::Converting;
        if (const TItemConversion* conversion = FRunner->Conversion(Index))
            item.Output = conversion->Output();
    };
    FRunner->OnEncoderEnded = [this](TObject*) { Raise(OnEncoderEnded, this); };
    FRunner->OnItemEnded = [this](TObject*, std::size_t Index, const TItemConversion& Conversion) {
        TBatchItem& item = *FItems[Index];
        item.Output = Conversion.Output();
        item.Seconds = Conversion.Seconds();
        // An encoder that a stop ended, by our kill or by the terminal's own
        // interrupt (OnEncoderEnded makes that stop first), was stopped, not failed.
        item.Status = Conversion.State();
        if (item.Status == TItemState::Failed)
            item.Message = Conversion.Reason();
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
            std::vector<std::size_t> all(FItems.size());
            std::iota(all.begin(), all.end(), std::size_t(0));
            FRunner->Start(&FCatalogue, std::move(all));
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
        running.push_back({FItems[index], fraction, spent, fraction < 0 ? -1 : SecondsLeft(fraction, spent)});
    }
    return running;
}
