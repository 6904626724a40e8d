#include "core/queue.h"

#include <new>
#include <utility>

TQueue::~TQueue()
{
    // Told to no one: a view goes before the queue it shows.
    for (TItemNodeData* item : FItems)
        item->~TItemNodeData();
}

TItemNodeData& TQueue::Append(TItemData Data, std::int32_t Status)
{
    // Room first, so that a record is never made without its place.
    if (FItems.size() == FItems.capacity())
        FItems.reserve(std::max<std::size_t>(16, FItems.capacity() * 2));
    void* block = FPool.Allocate(sizeof(TItemNodeData));
    auto* item = ::new (block) TItemNodeData{Status, std::move(Data)};
    FItems.push_back(item);
    if (FUpdateCount == 0)
        RaiseAdded();
    return *item;
}

void TQueue::Free(TItemNodeData* Item)
{
    Item->~TItemNodeData();
    FPool.Release(Item, sizeof(TItemNodeData));
}

void TQueue::Remove(std::size_t Index)
{
    if (Index >= FItems.size())
        return;
    // Additions not raised yet are raised first, so the view holds the
    // item it is told to drop.
    RaiseAdded();
    Raise(OnRemoving, this, Index);
    TItemNodeData* item = FItems[Index];
    if (FWatcher)
        FWatcher->ItemGoing(*item);
    FItems.erase(FItems.begin() + std::ptrdiff_t(Index));
    FAddedFrom = FItems.size();
    Free(item);
    if (FItems.empty())
        FPool.Reset();
}

void TQueue::Clear()
{
    if (FItems.empty())
        return;
    RaiseAdded();
    Raise(OnClearing, this);
    if (FWatcher)
        FWatcher->AllGoing();
    for (TItemNodeData* item : FItems)
        item->~TItemNodeData();
    std::vector<TItemNodeData*>().swap(FItems);
    FAddedFrom = 0;
    // An empty queue holds no memory for records.
    FPool.Reset();
}

void TQueue::Changed(std::size_t Index)
{
    if (Index < FItems.size())
        Raise(OnChanged, this, Index);
}

void TQueue::BeginUpdate()
{
    ++FUpdateCount;
}

void TQueue::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        RaiseAdded();
}

void TQueue::RaiseAdded()
{
    if (FAddedFrom >= FItems.size())
        return;
    const std::size_t first = FAddedFrom;
    FAddedFrom = FItems.size();
    Raise(OnAdded, this, first, FItems.size() - first);
    if (FWatcher)
        FWatcher->ItemsAdded(first, FItems.size() - first);
}

std::vector<TItemNodeData> TQueue::Snapshot() const
{
    std::vector<TItemNodeData> items;
    items.reserve(FItems.size());
    for (const TItemNodeData* item : FItems)
        items.push_back(*item);
    return items;
}
