#pragma once

// What clipmill-batch writes: one line per item, the summary, and the live line on a terminal.

#include "batch/batchitems.h"
#include "batch/batchrunner.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// How many items ended how.
struct TBatchCounts
{
    int Items = 0;
    int Done = 0;
    int Failed = 0;
    int Stopped = 0;
    int Waiting = 0;
};
TBatchCounts CountItems(const std::vector<TBatchItem*>& Items);

// A name as it stands, or, when it holds control characters (a line break),
// in the shell's $'...' quoting, so that each item keeps to one line.
std::string ShellQuoted(std::string_view Name);
// Text with its control characters written as \n, \t, \xHH.
std::string OneLine(std::string_view Text);

// "[3/16] done 2.4 s -> /out/clip.mp3", and for a failed item the reason
// after ": ". Total is the number of items in the lists.
std::string ItemLine(const TBatchItem& Item, int Total);
// "Summary: 14 converted, 1 failed, 0 stopped, 1 not started of 16 items in 32.5 s"
std::string SummaryLine(const TBatchCounts& Counts, double Seconds);
// "Not converted: --items 3,7-9": the items of Items that did not convert, in
// the notation of --items, so that a script can run exactly those again;
// empty when every item converted.
std::string NotConvertedLine(const std::vector<TBatchItem*>& Items);
// The items being converted with their part done and time left, then how
// many of the run's items ended; cut to Width columns.
std::string LiveLine(const std::vector<TBatchRunner::TRunning>& Running, int Total, int Ended, int Items, std::size_t Width);

// Writes the item lines and the summary to Out, one whole line at a time as
// they come; with a terminal as Live, keeps a live line there under them.
class TBatchReport
{
public:
    TBatchReport(std::FILE* Out, std::FILE* Live, int Total, int Items);

    void ItemDone(const TBatchItem& Item);
    // Redraws the live line; nothing without a terminal.
    void ShowLive(const std::vector<TBatchRunner::TRunning>& Running);
    void ClearLive();
    void Summary(const TBatchCounts& Counts, double Seconds);
    // The line of NotConvertedLine, when there is one.
    void NotConverted(const std::vector<TBatchItem*>& Items);

private:
    void WriteOut(const std::string& line);

    std::FILE* FOut;
    std::FILE* FLive;
    int FTotal;
    int FItems;
    int FEnded = 0;
    bool FLiveShown = false;
};
