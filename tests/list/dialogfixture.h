#pragma once

// The managers the two item dialogs work with, over a list control of their
// own and a catalogue of five profiles in a temporary program folder.

#include "core/commandManager.h"
#include "engine/command.h"
#include "list/itemManager.h"
#include "list/treeManager.h"
#include "platform/fonts.h"
#include "support/fixtures.h"

#include <memory>
#include <vector>

inline const std::vector<std::string>& FixtureProfiles()
{
    static const std::vector<std::string> names{"Profile A", "Profile B", "Profile C", "Profile D", "Profile E"};
    return names;
}

struct TDialogFixture
{
    // withCatalogue false: no "command" file, so the catalogue is empty.
    explicit TDialogFixture(bool withCatalogue = true, const QByteArray& encoder = QByteArray())
    {
        InstallFontSubstitutes();
        if (withCatalogue) {
            QByteArray xml = "<?xml version=\"1.0\"?>\n<commands>\n";
            for (const std::string& name : FixtureProfiles())
                xml += "<c><format>" + QByteArray::fromStdString(name) + "</format><params>-c copy</params><ext>mkv</ext></c>\n";
            xml += "</commands>\n";
            Folder.WriteCatalogue(xml);
        }
        if (!encoder.isEmpty())
            Folder.WriteEncoder(encoder);
        GCommandManager = new TCommandManager();
        GItemManager = new TItemManager();
        Tree = std::make_unique<TVirtualStringTree>();
        GTreeManager = new TTreeManager(Tree.get());
        GCommand = new TCommand(Tree.get());
    }

    ~TDialogFixture()
    {
        delete GCommand;
        GCommand = nullptr;
        delete GTreeManager;
        GTreeManager = nullptr;
        Tree.reset();
        delete GItemManager;
        GItemManager = nullptr;
        delete GCommandManager;
        GCommandManager = nullptr;
    }

    // The records of the list, in list order.
    std::vector<TItemNodeData> Rows() const
    {
        std::vector<TItemNodeData> rows;
        for (PVirtualNode node = Tree->GetFirst(); node; node = Tree->GetNextSibling(node))
            rows.push_back(*Tree->GetNodeData<TItemNodeData>(node));
        return rows;
    }

    PVirtualNode AddRow(const QString& fileName, int formatIndex, const QString& savePath)
    {
        TItemData item;
        item.FileName = fileName;
        item.FormatIndex = formatIndex;
        item.SavePath = savePath;
        return MakeItemNode(Tree.get(), item);
    }

    TProgramFolder Folder;
    std::unique_ptr<TVirtualStringTree> Tree;
};
