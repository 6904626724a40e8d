#include "core/paths.h"

std::string_view ExtractFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

QString ExtractFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::size_t ExtensionStart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string_view::npos;
    return dot;
}

qsizetype ExtensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? dot : -1;
}

std::string_view ExtractFileExt(std::string_view path)
{
    const std::size_t dot = ExtensionStart(path);
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

QString ExtractFileExt(const QString& path)
{
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    std::string result(path.substr(0, ExtensionStart(path)));
    result += ext;
    return result;
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype dot = ExtensionStart(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

std::string WithTrailingSeparator(std::string_view folder)
{
    std::string result(folder);
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

QString WithTrailingSeparator(const QString& folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        return folder + QLatin1Char('/');
    return folder;
}
