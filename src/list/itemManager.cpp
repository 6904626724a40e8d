#include "list/itemManager.h"

#include "core/exceptions.h"

TItemManager* GItemManager = nullptr;

TItemManager::TItemManager() = default;

TItemManager::~TItemManager() = default;

// The file's name is what the dialog hands on with it; only the profile and
// the folder are read back.
void TItemManager::AddItem(const QString&, std::int32_t FormatIndex, const QString& Path)
{
    FItems.push_back({FormatIndex, Path});
}

const TItemManager::TPending& TItemManager::At(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= FItems.size())
        throw EListError::OutOfBounds(Index);
    return FItems[std::size_t(Index)];
}

std::int32_t TItemManager::ItemFormat(int Index) const
{
    return At(Index).FormatIndex;
}

QString TItemManager::ItemPath(int Index) const
{
    return At(Index).Path;
}

void TItemManager::ClearItems()
{
    FItems.clear();
}

int TItemManager::Count() const
{
    return int(FItems.size());
}
