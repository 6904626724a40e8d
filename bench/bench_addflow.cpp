// Adding 10,000 files in one add flow: the Add Files dialog's file list
// filled, the dialog confirmed, the pending buffer filled and turned into
// list nodes. Prints figures; target: the whole flow within 0.5 s.

#include "controls/FlatEditUnit.h"
#include "core/commandManager.h"
#include "core/programfolder.h"
#include "engine/command.h"
#include "list/addForm.h"
#include "list/itemManager.h"
#include "list/treeManager.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is built, so this has to come first. A
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir folder;
    {
        QFile command(folder.filePath(QStringLiteral("command")));
        if (command.open(QIODevice::WriteOnly))
            command.write("<list><p><format>MP4</format><params>-c copy</params><ext>mp4</ext></p>"
                          "<p><format>MKV</format><params>-c copy</params><ext>mkv</ext></p></list>");
    }
    // The inner block above has closed the file by now, so its text is on disk before the first
    // round builds its managers. The temporary folder lives until main ends, as the path must stay
    // valid for all rounds.
    SetProgramFolderForTesting(folder.path() + QLatin1Char('/'));

    constexpr int FileCount = 10000;
    // The paths are made up and no such files are created. Number 1234 becomes "season 12/episode
    // 1234.mp4", so no two are alike.
    QStringList files;
    files.reserve(FileCount);
    for (int i = 0; i < FileCount; ++i)
        files.push_back(QStringLiteral("/home/user/Videos/season %1/episode %2.mp4").arg(i / 100).arg(i));

    std::printf("add flow with %d files (list box fill, dialog, buffer, AddItems)\n", FileCount);
    std::vector<double> totals, dialogParts, nodeParts;
    for (int round = 0; round < 5; ++round) {
        // Each round builds all its objects anew, so it starts with an empty list and repeats the
        // same work.
        GCommandManager = new TCommandManager();
        GItemManager = new TItemManager();
        auto* tree = new TVirtualStringTree();
        tree->resize(800, 600);
        GTreeManager = new TTreeManager(tree);
        GCommand = new TCommand(tree);

        TFileDialogSeam fileDialog;
        fileDialog.QueueFiles(files);
        TModalSeam modal;
        QElapsedTimer clock;
        qint64 shownAt = 0;
        qint64 confirmedAt = 0;
        // Runs inside AddFilesFlow, in place of the user: it notes the time, picks the second
        // entry and confirms. confirmedAt is taken after btnOkClick returns.
        modal.Actions.push_back([&](QDialog*) {
            shownAt = clock.nsecsElapsed();
            addDlg->ComboBox1->setCurrentIndex(1);
            addDlg->btnOkClick();
            confirmedAt = clock.nsecsElapsed();
        });
        clock.start();
        AddFilesFlow(nullptr, [] {});
        const qint64 total = clock.nsecsElapsed();

        if (tree->TotalCount() != unsigned(FileCount))
            std::printf("  round %d: %u nodes made, expected %d\n", round, tree->TotalCount(), FileCount);
        totals.push_back(total / 1e6);
        dialogParts.push_back(shownAt / 1e6);
        // Time spent inside the action belongs to the total but to neither part. With 120 ms to
        // show, 125 ms at confirmation and 300 ms in all, the parts are 120 and 175.
        nodeParts.push_back((total - confirmedAt) / 1e6);
        std::printf("  round %d: %8.1f ms total, %8.1f ms until the dialog shows, %8.1f ms buffer + nodes\n", round, total / 1e6,
            shownAt / 1e6, (total - confirmedAt) / 1e6);

        // Deleted in the reverse order of creation, so the two objects that were given the tree go
        // before it.
        delete GCommand;
        GCommand = nullptr;
        delete GTreeManager;
        GTreeManager = nullptr;
        delete tree;
        delete GItemManager;
        GItemManager = nullptr;
        delete GCommandManager;
        GCommandManager = nullptr;
    }
    // The first round is the cold one; the median is of the rounds after it.
    auto median = [](std::vector<double> v) {
        // Works on a copy, so the cold figure is still at the front of the caller's vector for the
        // last line. Five rounds leave four values, and index 2 picks the upper of the middle two.
        v.erase(v.begin());
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("median: %.1f ms total (target 500 ms), %.1f ms dialog fill and show, %.1f ms buffer + nodes\n", median(totals),
        median(dialogParts), median(nodeParts));
    std::printf("cold:   %.1f ms total (target 500 ms), %.1f ms dialog fill and show, %.1f ms buffer + nodes\n", totals.front(),
        dialogParts.front(), nodeParts.front());
    return 0;
}
