#pragma once

// The items a runner converts, in order, wherever a program keeps them.

#include "core/queueitem.h"

#include <cstddef>
#include <vector>

// A queue of items in list order. The runner reads each item's file, format
// and folder here and writes back its state, its reason and its marker.
class TQueue
{
public:
    virtual ~TQueue() = default;

    virtual std::size_t Count() const = 0;
    virtual TItemNodeData& At(std::size_t Index) = 0;
    // The item at Index changed (its state, its marker): what shows it
    // shows it again.
    virtual void Changed(std::size_t Index) { (void)Index; }
};

// A queue that holds its items itself.
class TItemList : public TQueue
{
public:
    std::vector<TItemNodeData> Items;

    std::size_t Count() const override { return Items.size(); }
    TItemNodeData& At(std::size_t Index) override { return Items[Index]; }
};
