/*
 * Keeps a list control in step with a queue and records which control shows which queue, so that
 * QueueOf can find it. The constructor registers the pair, hooks the queue's events and adds nodes
 * for the items already there; the destructor undoes this.
 */
#include "engine/queueview.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {
// The list controls that show a queue; a window has one.
std::vector<std::pair<const TVirtualStringTree*, TQueue*>>& Views()
{
    static std::vector<std::pair<const TVirtualStringTree*, TQueue*>> views;
    return views;
}
} // namespace

TQueue* QueueOf(const TVirtualStringTree* Tree)
{
    for (const auto& [tree, queue] : Views())
        if (tree == Tree)
            return queue;
    return nullptr;
}

TQueueView::TQueueView(TVirtualStringTree* Tree, TQueue& Queue)
    : FTree(Tree)
    , FQueue(Queue)
{
    // Checked before anything is changed, so a refused second view leaves the first one working.
    if (QueueOf(Tree))
        throw std::logic_error("the list already shows a queue");
    // The records are the queue's: a node holds only where its record is.
    FTree->SetNodeDataType(TNodeDataType::Held<TItemNodeData>());
    Views().emplace_back(Tree, &Queue);
    FQueue.OnAdded = [this](TObject*, std::size_t First, std::size_t Count) { Added(First, Count); };
    // The node is found by position, so the queue has to report a removal while nodes and items
    // still match.
    FQueue.OnRemoving = [this](TObject*, std::size_t Index) { FTree->DeleteNode(NodeOf(FTree, Index)); };
    FQueue.OnClearing = [this](TObject*) { FTree->Clear(); };
    FQueue.OnChanged = [this](TObject*, std::size_t Index) { FTree->InvalidateNode(NodeOf(FTree, Index)); };
    Added(0, FQueue.Count());
}

TQueueView::~TQueueView()
{
    // The handlers capture this, and the queue may live longer than the view, so they are unhooked
    // first.
    FQueue.OnAdded = nullptr;
    FQueue.OnRemoving = nullptr;
    FQueue.OnClearing = nullptr;
    FQueue.OnChanged = nullptr;
    FTree->Clear();
    auto& views = Views();
    views.erase(std::remove_if(views.begin(), views.end(), [this](const auto& view) { return view.first == FTree; }), views.end());
}

void TQueueView::Added(std::size_t First, std::size_t Count)
{
    if (Count == 0)
        return;
    // Nodes come and go only as the queue's items do.
    if (FTree->TotalCount() != First)
        throw std::logic_error("the list and its queue went apart: items are removed from the queue, not from the list");
    const TListUpdate update(FTree);
    for (std::size_t i = First; i < First + Count; ++i)
        FTree->InvalidateNode(FTree->AddChild(nullptr, &FQueue.At(i)));
}
