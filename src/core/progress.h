#pragma once

// What an encoder's output tells of a conversion's progress and failure.

#include <string>
#include <string_view>

// What an encoder's output tells of one conversion: the first input's
// duration, how far the encoding has come, and the line that best says why it
// failed. Fed every whole line; keeps a few numbers and one line, never the
// output itself.
class TEncoderProgress
{
public:
    void Reset();
    void Feed(std::string_view Line);

    // The first input's duration in seconds; negative when it has none (an
    // image, a live stream, "N/A").
    double Duration() const { return FDuration; }
    // The time of the last progress line, in seconds of the source.
    double Position() const { return FPosition; }
    // The part done, 0 to 1; negative without a duration.
    double Fraction() const;
    // The line that best says why the encoder failed: the last error message,
    // else the last line that is neither a progress line nor part of the
    // banner, the stream listing or the closing verdict.
    const std::string& LastMessage() const { return FLastError.empty() ? FLastMessage : FLastError; }

private:
    double FDuration = -1;
    double FPosition = 0;
    bool FDurationSeen = false;
    std::string FLastMessage;
    std::string FLastError;
};

// Text cut to at most Max bytes by leaving out its middle ("..." in its
// place), so that its beginning and its last words stay.
std::string ShortenedMiddle(std::string_view Text, std::size_t Max);

// "HH:MM:SS.xx" as seconds; negative for "N/A" or anything else.
double ParseClock(std::string_view Text);

// The time left when `Done` of a job (0 to 1) took `Spent` seconds, or
// negative while too little is done to tell.
double SecondsLeft(double Done, double Spent);

// "about 35 s left", "about 3 min left", "about 2 h 10 min left".
std::string TimeLeftText(double Seconds);
