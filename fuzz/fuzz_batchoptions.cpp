// Feeds arbitrary command lines to the batch program's option parser (the
// arguments split at NUL bytes) and arbitrary text to its range parser. Bad
// input may only raise the usage error; what is accepted must hold together.
#include "batch/batchoptions.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckRanges(const std::vector<TItemRange>& ranges)
{
    Check(!ranges.empty());
    for (const TItemRange& range : ranges) {
        Check(range.First >= 1);
        Check(range.Last == 0 || range.Last >= range.First);
        Check(InRanges(ranges, range.First));
        if (range.Last != 0)
            Check(InRanges(ranges, range.Last));
    }
    Check(!InRanges(ranges, 0));
    try {
        CheckItemRanges(ranges, 5);
    } catch (const EBatchUsage&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        CheckRanges(ParseItemRanges(text));
    } catch (const EBatchUsage&) {
    }

    QStringList arguments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            arguments.push_back(QString::fromUtf8(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    try {
        const TBatchOptions options = ParseBatchArguments(arguments);
        Check(options.Jobs >= 0);
        Check(options.Help || !options.Lists.isEmpty());
        if (options.Items)
            CheckRanges(*options.Items);
    } catch (const EBatchUsage&) {
    }
    return 0;
}
