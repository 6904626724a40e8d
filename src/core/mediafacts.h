#pragma once

// What a media file is (TMediaFacts), as the probe tells it, in words for the
// user, and the length a profile should make of it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The facts of one media file, small enough to be kept for every queue item.
// Names (container, codecs, the probe's error) are kept as numbers of the
// process-wide name table (MediaName); 0 stands for none.
struct TMediaFacts
{
    enum class TProbe : std::uint8_t { Unknown, Media, NotMedia };

    TProbe Probe = TProbe::Unknown;
    // The durations were estimated from the bitrate: too rough to judge an
    // output by.
    bool Estimated = false;
    std::uint8_t Channels = 0;
    std::uint16_t Container = 0;
    std::uint16_t VideoCodec = 0;
    std::uint16_t AudioCodec = 0;
    // Why the file is not media (NotMedia), or why it could not be probed.
    std::uint16_t Error = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint32_t SampleRate = 0;
    float FrameRate = 0;
    // Seconds, negative when not known: the whole file, its first video
    // stream, its first audio stream, the shortest of its audio streams, and
    // the longest of its video, audio and subtitle streams.
    float Duration = -1;
    float VideoDuration = -1;
    float AudioDuration = -1;
    float ShortestAudio = -1;
    float LongestStream = -1;
    // Bytes, negative when not known; only shown, to three digits, which a
    // float keeps for any file.
    float Size = -1;

    bool Known() const { return Probe != TProbe::Unknown; }
    bool IsMedia() const { return Probe == TProbe::Media; }
    bool HasVideo() const { return VideoCodec != 0; }
    bool HasAudio() const { return AudioCodec != 0; }
};

// The process-wide table of the names facts refer to: the same name always
// gets the same number. Beyond 65,535 names, a new one is kept as none. Safe
// from any thread.
std::uint16_t MediaNameNumber(const QString& Name);
QString MediaName(std::uint16_t Number);

// The prober beside the program: "bin/ffprobe".
QString ProbePath();
// The prober's arguments for one file (an absolute path): the facts as JSON
// on standard output, warnings and errors on standard error.
QStringList ProbeArguments(const QString& Path);

// The facts from the prober's output. ExitCode and Errors (its standard error)
// tell a file that is not media, with the prober's reason.
TMediaFacts ParseProbeOutput(int ExitCode, const QByteArray& Json, const QByteArray& Errors);
// The facts of a file whose probe could not be run or ended without an
// answer: nothing is known but the reason.
TMediaFacts UnprobedFacts(const QString& Reason);

// "0:09", "1:32", "1:02:03".
QString DurationText(double Seconds);
// "H.264 1920×1080 29.97 fps"; empty without video.
QString VideoText(const TMediaFacts& Facts);
// "AAC stereo"; empty without audio.
QString AudioText(const TMediaFacts& Facts);
// "48.2 MB".
QString SizeText(std::int64_t Bytes);
// The line the row's hint shows: "1:32 · H.264 1920×1080 29.97 fps · AAC
// stereo · 48.2 MB", or "Not a video or audio file: <reason>"; empty while
// nothing is known.
QString FactsLine(const TMediaFacts& Facts);

// The item property lines: "duration: 1:32", "video: H.264 1920×1080 29.97
// fps", "audio: AAC stereo" ("none" where there is none); for a file that is
// not media, why.
QStringList FactsMemoLines(const TMediaFacts& Facts);

// The length in seconds that a profile's parameter words should make of a
// source with these facts: the longest of the streams it maps, cut by its own
// -ss, -t and -to. Negative when it cannot be told well enough to judge an
// output by (durations estimated or unknown, maps or filters whose effect on
// the length is not plain).
double ExpectedSeconds(const TMediaFacts& Source, const QStringList& Params);

// Why an output of OutputSeconds does not hold what a source of
// ExpectedSeconds should make: "the output is 0:09 long, the source 0:20";
// empty when it does (within max(1 s, 2 %), or when either is unknown).
QString LengthShortfall(double ExpectedSeconds, double OutputSeconds);

// The seconds an output's facts can be judged by, negative when none.
double JudgedSeconds(const TMediaFacts& Output);

// Parses an encoder time ("90", "1:30", "00:01:30.5", "1500ms"); false when
// the text is none.
bool ParseEncoderTime(const QString& Text, double& Seconds);
