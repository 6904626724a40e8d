/*
 * Turns batch items and counts into text lines and writes them to two streams. The free functions
 * build strings without a line end and keep no state; the report object adds the line end and
 * writes. Finished lines go through WriteOut, which wipes the live line first; the next ShowLive
 * draws it again. ItemDone raises the count that ShowLive prints, so it must run once for each
 * ended item.
 */
#include "batch/batchreport.h"

#include "core/codepage.h"
#include "core/progress.h"

#include <algorithm>
#include <cmath>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {
std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Tag(int number, int total)
{
    char text[32];
    std::snprintf(text, sizeof text, "[%d/%d]", number, total);
    return text;
}

const char* StatusWord(TItemState status)
{
    switch (status) {
    case TItemState::Done: return "done";
    case TItemState::Failed: return "failed";
    case TItemState::Stopped: return "stopped";
    case TItemState::Converting: return "converting";
    case TItemState::Waiting: break;
    }
    return "waiting";
}

// Takes an unsigned char because a UTF-8 byte from 0x80 up would be negative as a signed char and
// pass for a control character.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// A control character as C and the shell's $'...' write it.
std::string Escaped(unsigned char c)
{
    switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", unsigned(c));
    return text;
}

// Asked at every redraw, so a resized terminal counts at once. A failed call or zero columns gives
// 80, so LiveLine gets a width to cut to.
std::size_t TerminalWidth(std::FILE* terminal)
{
    winsize size{};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}
} // namespace

// Waiting and Converting share one count, so the four counts add up to Items.
TBatchCounts CountItems(const std::vector<TBatchItem*>& Items)
{
    TBatchCounts counts;
    counts.Items = int(Items.size());
    for (const TBatchItem* item : Items) {
        switch (item->Status()) {
        case TItemState::Done: ++counts.Done; break;
        case TItemState::Failed: ++counts.Failed; break;
        case TItemState::Stopped: ++counts.Stopped; break;
        case TItemState::Waiting:
        case TItemState::Converting: ++counts.Waiting; break;
        }
    }
    return counts;
}

std::string ShellQuoted(std::string_view Name)
{
    if (std::none_of(Name.begin(), Name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
        return std::string(Name);
    // Inside $'...' a quote would end the name and a backslash would start an escape, so both get
    // a backslash: it's, a tab, x becomes $'it\'s\tx'.
    std::string quoted = "$'";
    for (const char c : Name) {
        if (IsControl(static_cast<unsigned char>(c)))
            quoted += Escaped(static_cast<unsigned char>(c));
        else if (c == '\\' || c == '\'')
            quoted.append(1, '\\').append(1, c);
        else
            quoted += c;
    }
    return quoted + "'";
}

// Backslashes stay single here, unlike in ShellQuoted: the result is for reading, not for turning
// back into the text.
std::string OneLine(std::string_view Text)
{
    std::string line;
    line.reserve(Text.size());
    for (const char c : Text)
        if (IsControl(static_cast<unsigned char>(c)))
            line += Escaped(static_cast<unsigned char>(c));
        else
            line += c;
    return line;
}

std::string NotConvertedLine(const std::vector<TBatchItem*>& Items)
{
    std::vector<int> numbers;
    for (const TBatchItem* item : Items)
        if (item->Status() != TItemState::Done)
            numbers.push_back(item->Number);
    if (numbers.empty())
        return {};
    std::sort(numbers.begin(), numbers.end());
    std::string ranges;
    // Each pass writes one run of consecutive numbers. Items 9, 3, 7, 8 are sorted to 3, 7, 8, 9;
    // 3 stands alone, then last moves from 7 to 9, which gives "3,7-9".
    for (size_t i = 0; i < numbers.size();) {
        size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        if (!ranges.empty())
            ranges += ',';
        ranges += std::to_string(numbers[i]);
        if (last > i)
            ranges += '-' + std::to_string(numbers[last]);
        i = last + 1;
    }
    return "Not converted: --items " + ranges;
}

std::string ItemLine(const TBatchItem& Item, int Total)
{
    std::string line = Tag(Item.Number, Total) + " " + StatusWord(Item.Status()) + " " + Fixed(Item.Seconds, 1) + " s";
    // The terminal takes the system's 8-bit text.
    if (!Item.Output.isEmpty())
        line += " -> " + ShellQuoted(WideToAnsi(Item.Output));
    if (Item.Status() == TItemState::Failed && !Item.Message().isEmpty())
        line += ": " + OneLine(WideToAnsi(Item.Message()));
    return line;
}

std::string SummaryLine(const TBatchCounts& Counts, double Seconds)
{
    return "Summary: " + std::to_string(Counts.Done) + " converted, " + std::to_string(Counts.Failed) + " failed, "
        + std::to_string(Counts.Stopped) + " stopped, " + std::to_string(Counts.Waiting) + " not started of " + std::to_string(Counts.Items)
        + (Counts.Items == 1 ? " item" : " items") + " in " + Fixed(Seconds, 1) + " s";
}

// An item whose fraction is negative shows the seconds spent instead of a percentage. The ended
// count comes last, so a narrow terminal loses it first; a Width of 0 cuts nothing.
std::string LiveLine(const std::vector<TBatchRunner::TRunning>& Running, int Total, int Ended, int Items, std::size_t Width)
{
    std::string line;
    char text[32];
    for (const TBatchRunner::TRunning& running : Running) {
        line += Tag(running.Item->Number, Total);
        if (running.Fraction >= 0) {
            // Rounded down, so 0.999 shows 99% and 100% waits for a fraction of 1.
            std::snprintf(text, sizeof text, " %d%%", int(std::floor(running.Fraction * 100)));
            line += text;
            if (running.SecondsLeft >= 0)
                line.append(" ").append(TimeLeftText(running.SecondsLeft));
        } else {
            std::snprintf(text, sizeof text, " %.0f s", running.Spent);
            line += text;
        }
        line += "  ";
    }
    std::snprintf(text, sizeof text, "(%d of %d ended)", Ended, Items);
    line += text;
    // A line longer than the terminal would wrap, and the next redraw would
    // then start on the wrong row.
    if (Width > 0 && line.size() >= Width)
        line.resize(Width - 1);
    return line;
}

// The streams are borrowed, not closed here. Total numbers the tags and Items the ended count:
// with 4 of 16 chosen, "[7/16]" stands beside "(1 of 4 ended)".
TBatchReport::TBatchReport(std::FILE* Out, std::FILE* Live, int Total, int Items)
    : FOut(Out)
    , FLive(Live)
    , FTotal(Total)
    , FItems(Items)
{
}

void TBatchReport::ItemDone(const TBatchItem& Item)
{
    ++FEnded;
    WriteOut(ItemLine(Item, FTotal));
}

void TBatchReport::ShowLive(const std::vector<TBatchRunner::TRunning>& Running)
{
    if (!FLive)
        return;
    const std::string line = LiveLine(Running, FTotal, FEnded, FItems, TerminalWidth(FLive));
    // Returns to the first column and erases the row. Without a line end the cursor stays there
    // for the next redraw, and the text needs the flush to appear.
    std::fprintf(FLive, "\r\033[K%s", line.c_str());
    std::fflush(FLive);
    FLiveShown = true;
}

void TBatchReport::ClearLive()
{
    // The flag keeps escape codes off the terminal when no live line is showing.
    if (!FLive || !FLiveShown)
        return;
    std::fputs("\r\033[K", FLive);
    std::fflush(FLive);
    FLiveShown = false;
}

void TBatchReport::Summary(const TBatchCounts& Counts, double Seconds)
{
    WriteOut(SummaryLine(Counts, Seconds));
}

void TBatchReport::NotConverted(const std::vector<TBatchItem*>& Items)
{
    const std::string line = NotConvertedLine(Items);
    if (!line.empty())
        WriteOut(line);
}

void TBatchReport::WriteOut(const std::string& line)
{
    // The live line goes first, so that the lines stand alone on the
    // terminal; it comes back at the next redraw.
    ClearLive();
    std::fwrite(line.data(), 1, line.size(), FOut);
    std::fputc('\n', FOut);
    // Flushed line by line, so a reader at a pipe sees each item as it ends. A failed write stays
    // in the stream's error flag, which RunBatch checks for its exit status.
    std::fflush(FOut);
}
