#pragma once

// The record of one queue item (TItemData, TItemNodeData) and its states, for
// both programs.

#include <QString>

#include <cstdint>

// States of a queue item. The value is also the index of the row's status picture.
constexpr std::int32_t isWaiting = 0;
constexpr std::int32_t isConverting = 1;
constexpr std::int32_t isDone = 2;
constexpr std::int32_t isFailed = 3;

// One queue item. SavePath is empty when the default output folder applies,
// otherwise a folder ending with "/".
struct TItemData
{
    QString FileName;
    std::int32_t FormatIndex = 0;
    QString SavePath;
    bool Running = false;
    std::uint32_t MarqueePos = 0;
    // Why the item's last conversion failed, for its hint; empty otherwise.
    QString FailReason;
};

// The record every list node carries; a fresh one is value-initialised
// (empty strings, zeros, false) and its destructor releases its strings.
struct TItemNodeData
{
    std::int32_t Status = isWaiting;
    TItemData Data;
};
