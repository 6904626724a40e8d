#include "core/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Lines that carry no message: progress and statistics, the banner, the
// stream listing (indented), and the encoder's own closing verdict.
bool IsMessage(std::string_view line)
{
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return false;
    for (std::string_view noise : {"frame=", "size=", "video:", "ffmpeg version", "Input #", "Output #", "Stream mapping:", "Press [q]",
             "Conversion failed!", "Exiting normally"})
        if (StartsWith(line, noise))
            return false;
    return true;
}

// Messages that say what went wrong, as against the statistics some encoders
// print after an error.
bool IsError(std::string_view line)
{
    for (std::string_view sign :
        {"rror", "No such", "Invalid", "invalid", "Unknown", "not found", "failed", "denied", "No space", "too large", "Unrecognized",
            "Unable", "Cannot", "Could not", "not supported", "does not", "Not overwriting", "matches no streams"})
        if (line.find(sign) != std::string_view::npos)
            return true;
    return false;
}
} // namespace

double ParseClock(std::string_view Text)
{
    // [-]HH:MM:SS[.frac]; a value before the start counts as the start.
    bool negative = false;
    if (!Text.empty() && Text.front() == '-') {
        negative = true;
        Text.remove_prefix(1);
    }
    unsigned hours = 0, minutes = 0;
    double seconds = 0;
    int used = 0;
    const std::string text(Text.substr(0, 32));
    if (std::sscanf(text.c_str(), "%u:%u:%lf%n", &hours, &minutes, &seconds, &used) != 3 || minutes > 59 || seconds >= 60
        || !std::isfinite(seconds) || seconds < 0)
        return -1;
    return negative ? 0 : hours * 3600.0 + minutes * 60.0 + seconds;
}

void TEncoderProgress::Reset()
{
    *this = TEncoderProgress();
}

void TEncoderProgress::Feed(std::string_view Line)
{
    const std::size_t time = Line.find("time=");
    if (time != std::string_view::npos && (StartsWith(Line, "frame=") || StartsWith(Line, "size="))) {
        const double at = ParseClock(Line.substr(time + 5));
        if (at >= 0)
            FPosition = at;
        return;
    }
    // The first input's duration; later inputs and the outputs do not count.
    if (!FDurationSeen) {
        const std::size_t start = Line.find_first_not_of(' ');
        if (start != std::string_view::npos && StartsWith(Line.substr(start), "Duration: ")) {
            FDurationSeen = true;
            const double duration = ParseClock(Line.substr(start + 10));
            FDuration = duration > 0 ? duration : -1;
            return;
        }
    }
    if (!IsMessage(Line))
        return;
    std::string& kept = IsError(Line) ? FLastError : FLastMessage;
    kept = ShortenedMiddle(Line, 300);
}

std::string ShortenedMiddle(std::string_view Text, std::size_t Max)
{
    if (Text.size() <= Max)
        return std::string(Text);
    // The end says what went wrong ("File name too long"); the middle is
    // usually a long path. Both cuts fall between characters.
    static constexpr std::string_view Gap = "...";
    const auto inside = [&](std::size_t at) { return at < Text.size() && (static_cast<unsigned char>(Text[at]) & 0xC0) == 0x80; };
    const std::size_t room = Max > Gap.size() ? Max - Gap.size() : 0;
    std::size_t headEnd = room / 3;
    while (headEnd > 0 && inside(headEnd))
        --headEnd;
    std::size_t tailStart = Text.size() - (room - room / 3);
    while (inside(tailStart))
        ++tailStart;
    std::string result(Text.substr(0, headEnd));
    result.append(Gap).append(Text.substr(tailStart));
    return result;
}

double TEncoderProgress::Fraction() const
{
    if (FDuration <= 0)
        return -1;
    return std::clamp(FPosition / FDuration, 0.0, 1.0);
}

double SecondsLeft(double Done, double Spent)
{
    // Before a few seconds and a percent, the rate says little.
    if (Done < 0.01 || Spent < 3 || Done > 1)
        return -1;
    return Spent * (1 - Done) / Done;
}

std::string TimeLeftText(double Seconds)
{
    const long total = std::lround(std::max(Seconds, 1.0));
    char text[48];
    if (total < 60)
        std::snprintf(text, sizeof text, "about %ld s left", total);
    else if (total < 90 * 60)
        std::snprintf(text, sizeof text, "about %ld min left", std::lround(total / 60.0));
    else
        std::snprintf(text, sizeof text, "about %ld h %ld min left", total / 3600, (total % 3600) / 60);
    return text;
}
