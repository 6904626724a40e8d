// Developer demo: runs the add flow or the Item Property dialog over the
// shipped profile catalogue, with made-up files, so both dialogs can be
// looked at and used without the main window.

#include "core/commandManager.h"
#include "core/programfolder.h"
#include "engine/command.h"
#include "list/addForm.h"
#include "list/itemManager.h"
#include "list/treeManager.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    // Only "item" as the first argument selects the property dialog; another word or none runs the
    // add flow.
    const bool item = argc > 1 && std::strcmp(argv[1], "item") == 0;

    // Set before the managers are made, so that what they look up in the program folder comes from
    // the source tree.
    SetProgramFolderForTesting(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/"));
    GCommandManager = new TCommandManager();
    GItemManager = new TItemManager();
    TVirtualStringTree tree;
    GTreeManager = new TTreeManager(&tree);
    GCommand = new TCommand(&tree);

    QTemporaryDir sources;
    const QString clip = sources.filePath(QStringLiteral("holiday clip.avi"));
    {
        QFile file(clip);
        // Gives the file a size of 700 MiB (700 * 1048576 bytes) without writing data, so it
        // passes for a real video in size only.
        if (file.open(QIODevice::WriteOnly))
            file.resize(734003200);
    }

    GuardedCall([&] {
        if (item) {
            TItemData data;
            data.FileName = clip;
            data.FormatIndex = 1;
            data.SavePath = QDir::homePath() + QLatin1Char('/');
            GTreeManager->ShowProperties(MakeItemNode(&tree, data));
        } else {
            TFileDialogSeam files;
            // Of these paths only the first exists, made above in the temporary folder.
            files.QueueFiles({clip, "/home/user/Videos/concert.mp4", "/home/user/Videos/lecture 01.wmv", "/home/user/Videos/trailer.mov"});
            AddFilesFlow(nullptr, [&] { std::printf("%u files in the list\n", tree.TotalCount()); });
        }
    });

    // Deleted in the reverse order of their creation, and before the tree goes, since two of them
    // were given a pointer to it.
    delete GCommand;
    delete GTreeManager;
    delete GItemManager;
    delete GCommandManager;
    return 0;
}
