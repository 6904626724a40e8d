#pragma once

// The conversion rules: output folder and name, encoder arguments, verdict and failure reason.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The rules by which one queue item becomes one encoder run. They need no
// list and no window: the runner and anything else that converts use them.

// The encoder: "bin/ffmpeg" beside the program.
QString EncoderPath();

// The folder an item's output goes to, ending with "/": the item's own folder
// (SavePath), else DefaultOutputFolder().
QString OutputFolderOf(const QString& SavePath);

// The output's file name: the source's file-name part with Ext (without the
// dot) in place of its extension.
QString OutputNameOf(const QString& Source, const QString& Ext);

// Relative paths are taken from the current folder, so that no name can reach
// the encoder looking like an option or a protocol.
QString AbsolutePath(const QString& Path);

// The encoder's argument vector: the encoder, -i, the source, the profile's
// parameters split into words as a shell splits them, -y when Overwrite, the
// output. Overwrite is given only for an output that the program has claimed
// itself: the encoder then writes into that empty file.
QStringList EncoderArguments(
    const QString& Encoder, const QString& Source, const QString& Params, const QString& Output, bool Overwrite = false);

// The same run as one string, for the record and the failed-start box:
// "encoder" -i "source" params [-y] "output".
QString EncoderCommandLine(
    const QString& Encoder, const QString& Source, const QString& Params, const QString& Output, bool Overwrite = false);

// Whether a line of the encoder's output says that writing the output failed
// (a full disk, a size limit): the encoder may still end with exit code 0.
bool ReportsWriteFailure(std::string_view Line);

// Whether an encoder that ended well left an output worth the name: a file
// that exists and is not empty.
bool OutputUsable(const QString& Path);

class TEncoderProgress;
class TOutputTail;

// Why a conversion that ended with ExitCode did not succeed, in words for the
// user: the output missing or empty after a good end, the encoder's own last
// message, an encoder that could not be started, or its exit code. A stop
// and an unknown format are for the caller to tell.
QString FailureReason(std::uint32_t ExitCode, const QString& Encoder, const TOutputTail& Tail, const TEncoderProgress& Progress);

// The last few whole lines an encoder wrote, each cut to a sensible length,
// and whether any line of the run reported a write failure.
class TOutputTail
{
public:
    static constexpr std::size_t MaxLines = 8;
    static constexpr std::size_t MaxLineLength = 512;

    void Add(std::string_view Line);
    void Clear();
    const std::deque<std::string>& Lines() const { return FLines; }
    bool WriteFailed() const { return FWriteFailed; }

private:
    std::deque<std::string> FLines;
    bool FWriteFailed = false;
};

// Whether an encoder run converted its item: exit code 0 alone is not
// enough, as a full disk can end the encoder well with nothing or a fragment
// written.
bool ConversionSucceeded(std::uint32_t ExitCode, const QString& Output, const TOutputTail& Tail);
