#pragma once

// The queue of items to convert, in list order, for both programs.

#include "core/blockpool.h"
#include "core/queueitem.h"
#include "core/tobject.h"

#include <cstddef>
#include <vector>

// Told of what enters and leaves a queue, beside the view that shows it (the
// background work on its items).
class TQueueWatcher
{
public:
    virtual ~TQueueWatcher() = default;
    // Items First .. First + Count - 1 were appended.
    virtual void ItemsAdded(std::size_t First, std::size_t Count) = 0;
    // The record is about to go.
    virtual void ItemGoing(TItemNodeData& Item) = 0;
    // Every record is about to go.
    virtual void AllGoing() = 0;
};

// The items to convert, in list order: the store that both programs hold
// their items in. The window's list shows it (its nodes are handles onto the
// records here) and the runner reads and writes only it. Records stay where
// they are until they are removed, whatever else is added or removed.
// Every change is raised for the one view that shows the queue; a long
// addition is raised once inside BeginUpdate/EndUpdate.
class TQueue : public TObject
{
public:
    TQueue() = default;
    // Raises nothing: what shows the queue goes first.
    ~TQueue() override;
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;

    std::size_t Count() const { return FItems.size(); }
    bool Empty() const { return FItems.empty(); }
    TItemNodeData& At(std::size_t Index) { return *FItems[Index]; }
    const TItemNodeData& At(std::size_t Index) const { return *FItems[Index]; }

    // Appends an item with the state given, and returns its record.
    TItemNodeData& Append(TItemData Data, std::int32_t Status = isWaiting);
    void Reserve(std::size_t Count) { FItems.reserve(Count); }
    // Removes the item at Index; nothing happens for an Index it does not hold.
    void Remove(std::size_t Index);
    void Clear();

    // The item at Index changed (its state, its marker, its settings): the
    // view shows it again.
    void Changed(std::size_t Index);

    // Additions between these are raised as one.
    void BeginUpdate();
    void EndUpdate();

    // One watcher at a time; nullptr for none. It goes before the queue or
    // unsets itself.
    void SetWatcher(TQueueWatcher* Watcher) { FWatcher = Watcher; }

    // A copy of every record, in order.
    std::vector<TItemNodeData> Snapshot() const;

    // Sender: this queue. Items First .. First + Count - 1 were appended.
    TEvent<std::size_t /*First*/, std::size_t /*Count*/> OnAdded;
    // Sender: this queue. The item at Index goes; its record is still there.
    TEvent<std::size_t /*Index*/> OnRemoving;
    // Sender: this queue. Every item goes; the records are still there.
    TNotifyEvent OnClearing;
    // Sender: this queue.
    TEvent<std::size_t /*Index*/> OnChanged;

private:
    void RaiseAdded();
    void Free(TItemNodeData* Item);

    std::vector<TItemNodeData*> FItems;
    // The records, a few heap calls for a long queue instead of one each.
    TBlockPool FPool;
    TQueueWatcher* FWatcher = nullptr;
    int FUpdateCount = 0;
    std::size_t FAddedFrom = 0; // the first item not raised yet
};

// Holds a queue's additions back for as long as it lives, and raises them as one.
class TQueueUpdate
{
public:
    explicit TQueueUpdate(TQueue& Queue)
        : FQueue(Queue)
    {
        FQueue.BeginUpdate();
    }
    ~TQueueUpdate() { FQueue.EndUpdate(); }
    TQueueUpdate(const TQueueUpdate&) = delete;
    TQueueUpdate& operator=(const TQueueUpdate&) = delete;

private:
    TQueue& FQueue;
};
