#pragma once

// The managers the two item dialogs work with, over a list control of their
// own and a catalogue of five profiles in a temporary program folder.

#include "engine/command.h"
#include "engine/commandManager.h"
#include "list/itemManager.h"
#include "list/treeManager.h"
#include "platform/fonts.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
        SetProgramFolderForTesting(Folder.path() + QLatin1Char('/'));
        if (withCatalogue) {
            QByteArray xml = "<?xml version=\"1.0\"?>\n<commands>\n";
            for (const std::string& name : FixtureProfiles())
                xml += "<c><format>" + QByteArray::fromStdString(name) + "</format><params>-c copy</params><ext>mkv</ext></c>\n";
            xml += "</commands>\n";
            WriteFile(QStringLiteral("command"), xml);
        }
        if (!encoder.isEmpty()) {
            QDir(Folder.path()).mkpath(QStringLiteral("bin"));
            WriteFile(QStringLiteral("bin/ffmpeg"), encoder);
            QFile::setPermissions(Folder.filePath(QStringLiteral("bin/ffmpeg")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QDir(Folder.path()).mkpath(QStringLiteral("convert"));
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

    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(Folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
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

    QTemporaryDir Folder;
    std::unique_ptr<TVirtualStringTree> Tree;
};
