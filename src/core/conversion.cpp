#include "core/conversion.h"

#include "core/DosCommand.h"
#include "core/codepage.h"
#include "core/paths.h"
#include "core/programfolder.h"

#include <QFileInfo>

#include <utility>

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
            folder = WideToAnsi(ProgramFolder()) + "convert/";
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
    const std::string& Encoder, const std::string& Source, const std::string& Params, const std::string& Output)
{
    std::vector<std::string> arguments{Encoder, "-i", Source};
    for (std::string& word : SplitWords(Params))
        arguments.push_back(std::move(word));
    arguments.push_back(Output);
    return arguments;
}

std::string EncoderCommandLine(const std::string& Encoder, const std::string& Source, const std::string& Params, const std::string& Output)
{
    return Quoted(Encoder) + " -i " + Quoted(Source) + " " + Params + " " + Quoted(Output);
}
