#pragma once

// The command line of clipmill-batch: its options, lists and item ranges.

#include "core/exceptions.h"

#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

// A command line the batch program cannot follow; the message says why.
class EBatchUsage : public Exception
{
public:
    using Exception::Exception;
};

// Items First to Last, counted from 1 as the item lines show them; Last is
// 0 for "to the last item".
struct TItemRange
{
    int First = 1;
    int Last = 0;
    bool operator==(const TItemRange&) const = default;
};

struct TBatchOptions
{
    // Encoders at once; 0 for one per processor core.
    int Jobs = 1;
    // Only these items, when given.
    std::optional<std::vector<TItemRange>> Items;
    QStringList Lists;
    bool Help = false;
    bool Version = false;
    // Only check the items, convert nothing.
    bool Check = false;
    // Print the formats and exit.
    bool ListProfiles = false;
    // The user's own formats from this file instead of the user's.
    std::optional<QString> Profiles;
};

// "3-7,12,20-": single items, closed ranges and a range to the end, joined
// by commas; numbers from 1, no blanks, no range that runs backwards.
// Anything else raises EBatchUsage.
std::vector<TItemRange> ParseItemRanges(std::string_view Text);

// Whether item Number (from 1) is one that Ranges name.
bool InRanges(const std::vector<TItemRange>& Ranges, int Number);

// Raises EBatchUsage when Ranges name an item beyond the last of Count.
void CheckItemRanges(const std::vector<TItemRange>& Ranges, int Count);

// The command line without the program's name:
// [-j N] [--items RANGE] [--check] [--profiles FILE] [--list-profiles]
// [--help] [--version] [--] LIST...; options may come
// in any order before "--". Raises EBatchUsage for an unknown option, a
// missing or bad value, or no list at all (unless help, the version or the
// formats were asked for).
TBatchOptions ParseBatchArguments(const QStringList& Arguments);

// What --help prints.
extern const char* const BatchUsage;
