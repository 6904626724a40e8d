#pragma once

#include "engine/_consts.h"
#include "platform/VirtualTrees.h"
#include "platform/tobject.h"

#include <string>
#include <vector>

// Answers the list control's events from the node records and turns the
// pending additions into list nodes.
class TTreeManager : public TObject
{
public:
    // Hooks the list control's events; with no control nothing is stored or hooked.
    explicit TTreeManager(TVirtualStringTree* Tree);
    ~TTreeManager() override;

    TVirtualStringTree* Tree = nullptr;

    // One node per file, in order, with the profile and folder that
    // GItemManager holds for the same position; empties GItemManager.
    // Nothing happens for no files.
    void AddItems(const std::vector<std::string>* Files);
};

// Appends a node carrying a copy of Item, waiting, in its own update.
PVirtualNode MakeItemNode(TVirtualStringTree* Tree, const TItemData& Item);

extern TTreeManager* GTreeManager;
