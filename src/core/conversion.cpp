/*
 * Turns one queue item into an encoder call and judges the result afterwards. The folder, name and
 * path helpers prepare the strings that EncoderArguments lays out as a vector and
 * EncoderCommandLine as readable text. Lines given to a TOutputTail set a write-failure flag that
 * ConversionSucceeded and FailureReason both consult. Clear has to come before a tail is reused,
 * or an earlier run's failure would still count.
 */
#include "core/conversion.h"

#include "core/DosCommand.h"
#include "core/codepage.h"
#include "core/outputfolder.h"
#include "core/paths.h"
#include "core/programfolder.h"
#include "core/progress.h"

#include <QFileInfo>

#include <array>
#include <cstring>

namespace {
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

QString EncoderPath()
{
    return ProgramFolder() + QStringLiteral("bin/ffmpeg");
}

QString OutputFolderOf(const QString& SavePath)
{
    return WithTrailingSeparator(SavePath.isEmpty() ? DefaultOutputFolder() : SavePath);
}

QString OutputNameOf(const QString& Source, const QString& Ext)
{
    return ChangeFileExt(ExtractFileName(Source), QLatin1Char('.') + Ext);
}

QString AbsolutePath(const QString& Path)
{
    // With /v as the current folder, "-x.avi" becomes "/v/-x.avi".
    const QFileInfo info(Path);
    return info.isAbsolute() ? Path : info.absoluteFilePath();
}

QStringList EncoderArguments(const QString& Encoder, const QString& Source, const QString& Params, const QString& Output, bool Overwrite)
{
    // Source and output stay one element each, so blanks in their names need no quoting; only
    // Params is split.
    QStringList arguments{Encoder, QStringLiteral("-i"), Source};
    arguments += SplitWords(Params);
    if (Overwrite)
        arguments.push_back(QStringLiteral("-y"));
    arguments.push_back(Output);
    return arguments;
}

QString EncoderCommandLine(const QString& Encoder, const QString& Source, const QString& Params, const QString& Output, bool Overwrite)
{
    return Quoted(Encoder) + QStringLiteral(" -i ") + Quoted(Source) + QLatin1Char(' ') + Params
        + (Overwrite ? QStringLiteral(" -y ") : QStringLiteral(" ")) + Quoted(Output);
}

bool ReportsWriteFailure(std::string_view Line)
{
    static constexpr std::array<std::string_view, 4> Signs{
        "Error writing", "No space left on device", "File too large", "Disk quota exceeded"};
    for (std::string_view sign : Signs)
        if (Line.find(sign) != std::string_view::npos)
            return true;
    return false;
}

bool OutputUsable(const QString& Path)
{
    const QFileInfo info(Path);
    return info.isFile() && info.size() > 0;
}

void TOutputTail::Add(std::string_view Line)
{
    // The flag is set from the full line before the cut, so a sign beyond the 512th character
    // still counts, and it stays set after that line has dropped out of the tail.
    FWriteFailed = FWriteFailed || ReportsWriteFailure(Line);
    if (Line.empty())
        return;
    if (FLines.size() == MaxLines)
        FLines.pop_front();
    FLines.emplace_back(Line.substr(0, MaxLineLength));
}

void TOutputTail::Clear()
{
    FLines.clear();
    FWriteFailed = false;
}

bool ConversionSucceeded(std::uint32_t ExitCode, const QString& Output, const TOutputTail& Tail)
{
    return ExitCode == 0 && OutputUsable(Output) && !Tail.WriteFailed();
}

QString FailureReason(std::uint32_t ExitCode, const QString& Encoder, const TOutputTail& Tail, const TEncoderProgress& Progress)
{
    // This relies on ConversionSucceeded having returned false: with code 0 and no write failure,
    // only its check of the output can have failed.
    if (ExitCode == 0 && !Tail.WriteFailed())
        return QStringLiteral("output missing or empty");
    if (!Progress.LastMessage().empty())
        return AnsiToWide(Progress.LastMessage());
    if (ExitCode == ExitCodeNotStarted) {
        // exists() follows a link and is false when the target is gone, so isSymLink() keeps a
        // dangling link from being reported as no file at all.
        const QFileInfo encoder(Encoder);
        return QStringLiteral("the encoder %1 %2")
            .arg(Encoder, encoder.exists() || encoder.isSymLink() ? QStringLiteral("cannot be run") : QStringLiteral("does not exist"));
    }
    // A child that a signal ended reports 128 + the signal, as a shell does.
    if (ExitCode > 128 && ExitCode < 128 + 65) {
        // Codes 129 to 192 give signals 1 to 64; 139, for example, is signal 11.
        const int signal = int(ExitCode - 128);
        QString name = QString::fromLocal8Bit(::strsignal(signal));
        if (!name.isEmpty())
            name[0] = name[0].toLower();
        return QStringLiteral("the encoder crashed (signal %1, %2)").arg(signal).arg(name);
    }
    return QStringLiteral("the encoder ended with code %1").arg(ExitCode);
}
