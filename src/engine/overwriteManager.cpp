#include "engine/overwriteManager.h"

#include "platform/codepage.h"

#include <QFileInfo>

TOverwriteManager* GOverwriteManager = nullptr;

namespace {
// The position of the extension's "." in the file-name part, or npos.
std::size_t ExtensionStart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

bool Taken(const std::string& path)
{
    // A dangling link counts too: writing to it would create its target.
    const QFileInfo info(AnsiToWide(path));
    return info.exists() || info.isSymLink();
}
}

std::string TOverwriteManager::UniqueName(const std::string& Name) const
{
    std::string result = Name;
    const std::size_t start = ExtensionStart(Name);
    const std::string ext = start == std::string::npos ? std::string() : Name.substr(start);
    while (Taken(result)) {
        const std::size_t dot = ExtensionStart(result);
        result = (dot == std::string::npos ? result : result.substr(0, dot)) + "_2" + ext;
    }
    return result;
}
