#pragma once

// The window's list control as the view of the core's queue (TQueueView).

#include "core/queue.h"
#include "core/tobject.h"
#include "platform/VirtualTrees.h"

// Shows a queue in a list control: one node per item, in the queue's order,
// each node's record the queue's own record of that item (a handle, not a
// copy). The queue's changes reach the list here; the list never changes the
// queue. One view per list control and per queue.
class TQueueView : public TObject
{
public:
    // The list control must have no nodes yet.
    TQueueView(TVirtualStringTree* Tree, TQueue& Queue);
    // Empties the list control and lets the queue go.
    ~TQueueView() override;
    TQueueView(const TQueueView&) = delete;
    TQueueView& operator=(const TQueueView&) = delete;

    TVirtualStringTree* Tree() const { return FTree; }
    TQueue& Queue() const { return FQueue; }

private:
    void Added(std::size_t First, std::size_t Count);

    TVirtualStringTree* FTree;
    TQueue& FQueue;
};

// The queue that a list control shows, or nullptr when it shows none.
TQueue* QueueOf(const TVirtualStringTree* Tree);
// The list item of a queue's item: the node at Index, or nullptr.
inline PVirtualNode NodeOf(const TVirtualStringTree* Tree, std::size_t Index)
{
    return Tree->GetNodeAtIndex(unsigned(Index));
}
