// Figures of the program shell: how long the main window takes beyond the
// splash's second, how long a frame of the list takes with few and with many
// items, and how much memory an item costs beyond its path's text.
#include "app/mainForm.h"
#include "app/program.h"
#include "app/uihook.h"
#include "core/programfolder.h"
#include "engine/_consts.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QString PathOf(int i)
{
    return QStringLiteral("/home/user/Videos/holiday/clip %1.mp4").arg(i, 6, 10, QLatin1Char('0'));
}

void Fill(TVirtualStringTree* tree, int count)
{
    const TListUpdate update(tree);
    for (int i = 0; i < count; ++i) {
        TItemData item;
        item.FileName = PathOf(i);
        MakeItemNode(tree, item);
    }
}

struct TFrames
{
    double Cold = 0; // the first frame, in microseconds
    double Median = 0; // of the frames after it
};

// Times of painting the whole client area.
TFrames FrameMicros(TVirtualStringTree* tree, int frames)
{
    QImage image(tree->viewport()->size(), QImage::Format_RGB32);
    TCanvas canvas(&image);
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < frames; ++i) {
        // A row in the middle converts, so its marker block is painted too.
        clock.start();
        tree->PaintRows(canvas, image.rect());
        times.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    const double cold = times.front();
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    return {cold, times[times.size() / 2]};
}

void BenchStartUp()
{
    const int runs = 5;
    std::vector<double> beyondMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        StartProgram(1000);
        mainDlg->show();
        if (!QTest::qWaitForWindowExposed(mainDlg))
            std::printf("start-up: the main window was never shown\n");
        beyondMs.push_back(double(clock.nsecsElapsed()) / 1e6 - 1000.0);
        delete mainDlg;
    }
    // In process, after the application is up: the whole process from its
    // start is measured by bench_window.
    const double cold = beyondMs.front();
    std::vector<double> warm(beyondMs.begin() + 1, beyondMs.end());
    std::sort(warm.begin(), warm.end());
    std::printf("start-up (in process): main window shown %.1f ms after the splash's second, cold %.1f ms (median of runs 2 to %d, "
                "min-max %.1f-%.1f; target <= 150)\n",
        warm[warm.size() / 2], cold, runs, warm.front(), warm.back());
}

void BenchPaint()
{
    for (int count : {10, 100000}) {
        TmainDlg form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            std::printf("list paint: the window was never shown\n");
        TVirtualStringTree* tree = form.VirtualStringTree1;
        Fill(tree, count);
        PVirtualNode middle = tree->GetNodeAtIndex(unsigned(count / 2));
        tree->ScrollIntoView(middle);
        auto* data = tree->GetNodeData<TItemNodeData>(middle);
        data->Status = isConverting;
        data->Data.Running = true;
        data->Data.MarqueePos = 30;
        tree->SetFocusedNode(middle);
        tree->SetSelected(middle, true);
        const TFrames frames = FrameMicros(tree, 200);
        std::printf("list paint: %6d items, %.3f ms per frame (median of 199), first frame %.3f ms; target <= 2 ms\n", count,
            frames.Median / 1000.0, frames.Cold / 1000.0);
    }
}

void BenchMemory()
{
    const int count = 100000;
    TVirtualStringTree tree;
    TTreeManager manager(&tree);
    std::vector<QString> paths;
    paths.reserve(count);
    size_t text = 0;
    for (int i = 0; i < count; ++i) {
        paths.push_back(PathOf(i));
        // The path's own characters, UTF-16, with the terminator.
        text += sizeof(char16_t) * (size_t(paths.back().size()) + 1);
    }
    const size_t before = HeapInUse();
    {
        const TListUpdate update(&tree);
        for (int i = 0; i < count; ++i) {
            TItemData item;
            item.FileName = PathOf(i);
            MakeItemNode(&tree, item);
        }
    }
    const size_t after = HeapInUse();
    const double perItem = (double(after - before) - double(text)) / count;
    std::printf("memory: %.0f bytes per item beyond its path's text (%d items; target <= 400)\n", perItem, count);
}
} // namespace

int main(int argc, char** argv)
{
    InstallHandCursor();
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    QTemporaryDir folder;
    QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), folder.filePath(QStringLiteral("command")));
    QDir(folder.path()).mkpath(QStringLiteral("convert"));
    SetProgramFolderForTesting(folder.path() + QLatin1Char('/'));

    BenchStartUp();
    BenchPaint();
    BenchMemory();
    return 0;
}
