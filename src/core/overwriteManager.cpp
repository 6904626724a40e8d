#include "core/overwriteManager.h"

#include "core/codepage.h"
#include "core/paths.h"

#include <QFileInfo>

TOverwriteManager* GOverwriteManager = nullptr;

namespace {
bool Taken(const std::string& path)
{
    // A dangling link counts too: writing to it would create its target.
    const QFileInfo info(AnsiToWide(path));
    return info.exists() || info.isSymLink();
}
} // namespace

std::string TOverwriteManager::UniqueName(const std::string& Name) const
{
    std::string result = Name;
    const std::string ext(ExtractFileExt(Name));
    while (Taken(result))
        result = ChangeFileExt(result, "_2" + ext);
    return result;
}
