// Dropping a folder tree of 10,000 files onto the window: the tree walked and
// filtered, the Add Files dialog filled and shown. Prints figures; target: the
// dialog on screen within 0.5 s of the drop. The cold first round (right after
// the tree was written) is shown beside the median.

#include "app/mainForm.h"
#include "app/uihook.h"
#include "controls/MyListBox.h"
#include "core/programfolder.h"
#include "list/addForm.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir folder;
    QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), folder.filePath(QStringLiteral("command")));
    SetProgramFolderForTesting(folder.path() + QLatin1Char('/'));

    // 100 folders of 100 files; one in five is not a video, and the letter
    // case of extensions varies.
    constexpr int FileCount = 10000;
    const QString tree = folder.filePath(QStringLiteral("tree"));
    const char* const exts[] = {".mp4", ".AVI", ".mkv.txt", ".Mpg", ".wmv"};
    for (int i = 0; i < FileCount; ++i) {
        const QString dir = tree + QStringLiteral("/season %1").arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(dir);
        QFile file(dir + QStringLiteral("/episode %1").arg(i) + QLatin1String(exts[i % 5]));
        file.open(QIODevice::WriteOnly);
    }

    TmainDlg form;
    form.show();
    std::printf("drop of a folder tree of %d files (%d videos) until the Add Files dialog shows\n", FileCount, FileCount * 4 / 5);
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        TModalSeam modal;
        QElapsedTimer clock;
        qint64 shownAt = -1;
        int listed = 0;
        modal.Actions.push_back([&](QDialog*) {
            shownAt = clock.nsecsElapsed();
            listed = addDlg->MyListBox1->count();
            addDlg->btnCancelClick();
        });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(tree)});
        QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        clock.start();
        QApplication::sendEvent(&form, &enter);
        QApplication::sendEvent(&form, &drop);
        if (!drop.isAccepted())
            std::printf("  the drop was refused (controller %d, idle %d)\n", form.UIHook() != nullptr,
                form.UIHook() && form.UIHook()->CanOpenPaths());
        while (shownAt < 0 && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        rounds.push_back(shownAt / 1e6);
        std::printf("  round %d%s: %8.1f ms, %d files listed\n", round, round == 0 ? " (cold)" : "", shownAt / 1e6, listed);
    }
    std::vector<double> warm(rounds.begin() + 1, rounds.end());
    std::sort(warm.begin(), warm.end());
    std::printf("drop to dialog: cold %.1f ms, median %.1f ms (target <= 500 ms)\n", rounds.front(), warm[warm.size() / 2]);
    return 0;
}
