#pragma once

// The pending-additions buffer (TItemManager).

#include "core/SimpleXML.h"
#include "core/tobject.h"

#include <QString>

#include <cstdint>
#include <memory>

// The pending-additions buffer: the profile and folder chosen in the Add
// Files dialog for each new file, until AddItems turns them into nodes.
class TItemManager : public TObject
{
public:
    TItemManager();
    ~TItemManager() override;

    const std::unique_ptr<TJclSimpleXML> Document;

    void AddItem(const QString& FileName, std::int32_t FormatIndex, const QString& Path);
    std::int32_t ItemFormat(int Index) const;
    QString ItemPath(int Index) const;
    void ClearItems();
    int Count() const;
};

extern TItemManager* GItemManager;
