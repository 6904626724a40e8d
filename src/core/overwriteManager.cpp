#include "core/overwriteManager.h"

#include "core/codepage.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

TOverwriteManager* GOverwriteManager = nullptr;

namespace {
bool Taken(const std::string& path)
{
    // A dangling link counts too: writing to it would create its target.
    const QFileInfo info(AnsiToWide(path));
    return info.exists() || info.isSymLink();
}

std::string Key(const std::string& name)
{
    return WideToAnsi(QDir::cleanPath(AnsiToWide(name)));
}
} // namespace

std::string TOverwriteManager::UniqueName(const std::string& Name) const
{
    std::string result = Name;
    const std::string ext(ExtractFileExt(Name));
    while (Reserved(result) || Taken(result))
        result = ChangeFileExt(result, "_2" + ext);
    return result;
}

void TOverwriteManager::Reserve(const std::string& Name)
{
    FReserved.insert(Key(Name));
}

void TOverwriteManager::Release(const std::string& Name)
{
    FReserved.erase(Key(Name));
}

bool TOverwriteManager::Reserved(const std::string& Name) const
{
    return !FReserved.empty() && FReserved.contains(Key(Name));
}
