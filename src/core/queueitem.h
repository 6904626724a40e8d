#pragma once

// The record of one queue item (TItemData, TItemNodeData) and its states, for
// both programs.

#include "core/mediafacts.h"

#include <QString>

#include <cstdint>

// What became of a queue item; the window and clipmill-batch both speak it.
enum class TItemState : std::int32_t { Waiting, Converting, Done, Failed, Stopped };

// The same states as a record keeps them. The value is also the index of the
// row's status picture; a stopped item shows the failed one.
constexpr std::int32_t isWaiting = std::int32_t(TItemState::Waiting);
constexpr std::int32_t isConverting = std::int32_t(TItemState::Converting);
constexpr std::int32_t isDone = std::int32_t(TItemState::Done);
constexpr std::int32_t isFailed = std::int32_t(TItemState::Failed);
constexpr std::int32_t isStopped = std::int32_t(TItemState::Stopped);

// One queue item. SavePath is empty when the default output folder applies,
// otherwise a folder ending with "/".
struct TItemData
{
    QString FileName;
    std::int32_t FormatIndex = 0;
    QString SavePath;
    bool Running = false;
    // Waiting for the prober to read its facts: a mark of the prober's, kept
    // here where it costs no byte.
    bool ProbeWaiting = false;
    std::uint32_t MarqueePos = 0;
    // Why the item's last conversion failed, for its hint; empty otherwise.
    QString FailReason;
    // What the source is, once probed; never written to a list file.
    TMediaFacts Facts;
};

// The record every list node carries; a fresh one is value-initialised
// (empty strings, zeros, false) and its destructor releases its strings.
struct TItemNodeData
{
    std::int32_t Status = isWaiting;
    TItemData Data;
};
