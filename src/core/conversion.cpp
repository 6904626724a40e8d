#include "core/conversion.h"

#include "core/DosCommand.h"
#include "core/codepage.h"
#include "core/outputfolder.h"
#include "core/paths.h"
#include "core/programfolder.h"
#include "core/progress.h"

#include <QFileInfo>

#include <array>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

std::string GlobalSavePath;

namespace {
std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}
} // namespace

std::string EncoderPath()
{
    return WideToAnsi(ProgramFolder()) + "bin/ffmpeg";
}

std::string OutputFolderOf(const QString& SavePath)
{
    std::string folder = WideToAnsi(SavePath);
    if (SavePath.isEmpty()) {
        folder = GlobalSavePath;
        if (folder.empty())
            folder = WideToAnsi(DefaultOutputFolder());
    }
    return WithTrailingSeparator(folder);
}

std::string OutputNameOf(const std::string& Source, const std::string& Ext)
{
    return ChangeFileExt(ExtractFileName(Source), "." + Ext);
}

std::string AbsolutePath(const std::string& Path)
{
    const QFileInfo info(AnsiToWide(Path));
    return info.isAbsolute() ? Path : WideToAnsi(info.absoluteFilePath());
}

std::vector<std::string> EncoderArguments(
    const std::string& Encoder, const std::string& Source, const std::string& Params, const std::string& Output, bool Overwrite)
{
    std::vector<std::string> arguments{Encoder, "-i", Source};
    for (std::string& word : SplitWords(Params))
        arguments.push_back(std::move(word));
    if (Overwrite)
        arguments.emplace_back("-y");
    arguments.push_back(Output);
    return arguments;
}

std::string EncoderCommandLine(
    const std::string& Encoder, const std::string& Source, const std::string& Params, const std::string& Output, bool Overwrite)
{
    return Quoted(Encoder) + " -i " + Quoted(Source) + " " + Params + (Overwrite ? " -y " : " ") + Quoted(Output);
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

bool OutputUsable(const std::string& Path)
{
    struct stat info
    {
    };
    return ::stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void TOutputTail::Add(std::string_view Line)
{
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

bool ConversionSucceeded(std::uint32_t ExitCode, const std::string& Output, const TOutputTail& Tail)
{
    return ExitCode == 0 && OutputUsable(Output) && !Tail.WriteFailed();
}

std::string FailureReason(std::uint32_t ExitCode, const std::string& Encoder, const TOutputTail& Tail, const TEncoderProgress& Progress)
{
    if (ExitCode == 0 && !Tail.WriteFailed())
        return "output missing or empty";
    if (!Progress.LastMessage().empty())
        return Progress.LastMessage();
    if (ExitCode == ExitCodeNotStarted) {
        const QFileInfo encoder(AnsiToWide(Encoder));
        return "the encoder " + Encoder + (encoder.exists() || encoder.isSymLink() ? " cannot be run" : " does not exist");
    }
    return "the encoder ended with code " + std::to_string(ExitCode);
}
