#pragma once

// The pending-additions buffer (TItemManager).

#include "core/tobject.h"

#include <QString>

#include <cstdint>
#include <vector>

// The pending-additions buffer: the profile and folder chosen in the Add
// Files dialog for each new file, until AddItems turns them into nodes.
class TItemManager : public TObject
{
public:
    TItemManager();
    ~TItemManager() override;

    void AddItem(const QString& FileName, std::int32_t FormatIndex, const QString& Path);
    // The list's range error for an Index that the buffer does not hold.
    std::int32_t ItemFormat(int Index) const;
    QString ItemPath(int Index) const;
    void ClearItems();
    int Count() const;

private:
    struct TPending
    {
        std::int32_t FormatIndex;
        QString Path;
    };
    const TPending& At(int Index) const;

    std::vector<TPending> FItems;
};

extern TItemManager* GItemManager;
