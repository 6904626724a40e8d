// Export and import of a long list file: time of each, memory the imported
// items keep, and the same file parsed by pugixml as the yardstick. Every
// import a user makes is the first in its process, so the cold first run
// leads; the median of the warm runs after it stands beside it.
#include "core/SimpleXML.h"
#include "engine/_consts.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <vector>

#ifdef CLIPMILL_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {
constexpr int ItemCount = 100000;
constexpr int Runs = 9;

// Both clocks: CPU time of this thread is steady on a shared machine; the
// wall clock is what a user waits, disk flushes included.
// Medians of the runs after the first, and the first (cold) run on its own:
// it meets the heap and the files as a user's first import or export does.
struct TFigure
{
    double Cpu = 0;
    double Wall = 0;
    double ColdCpu = 0;
    double ColdWall = 0;
};

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double WallMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct TContender
{
    std::function<void()> Run;
    // Runs untimed before each timed run.
    std::function<void()> Prepare = {};
};

// Medians of several runs, in milliseconds. The contenders take turns, so
// that a machine that is slower for a while slows all of them alike and the
// ratios between them hold.
std::vector<TFigure> MeasureTogether(const std::vector<TContender>& contenders)
{
    std::vector<std::vector<double>> cpu(contenders.size()), wall(contenders.size());
    for (int i = 0; i < Runs; ++i) {
        for (size_t c = 0; c < contenders.size(); ++c) {
            if (contenders[c].Prepare)
                contenders[c].Prepare();
            const double cpuStart = CpuMs();
            const double wallStart = WallMs();
            contenders[c].Run();
            wall[c].push_back(WallMs() - wallStart);
            cpu[c].push_back(CpuMs() - cpuStart);
        }
    }
    std::vector<TFigure> figures;
    for (size_t c = 0; c < contenders.size(); ++c)
        figures.push_back(
            {Median({cpu[c].begin() + 1, cpu[c].end()}), Median({wall[c].begin() + 1, wall[c].end()}), cpu[c].front(), wall[c].front()});
    return figures;
}

TFigure Measure(const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    return MeasureTogether({{run, prepare}}).front();
}

void Print(const char* what, const TFigure& figure, const TFigure* reference = nullptr)
{
    std::printf("%-42s %9.1f %9.1f %8.1f %8.1f", what, figure.ColdCpu, figure.ColdWall, figure.Cpu, figure.Wall);
    if (reference)
        std::printf("   %6.2fx %6.2fx %6.2fx", figure.ColdCpu / reference->ColdCpu, figure.ColdWall / reference->ColdWall,
            figure.Wall / reference->Wall);
    std::printf("\n");
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_listfiles: %s\n", what);
    std::exit(1);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail("no temporary folder");
    const QString listName = dir.filePath(QStringLiteral("list.zfl"));
    const QString& listFile = listName;

    TVirtualStringTree tree;
    TTreeManager treeManager(&tree);
    TSaveManager saveManager(&tree);

    // Paths of about 60 characters, each with a character that gets escaped.
    std::size_t pathChars = 0;
    for (int i = 0; i < ItemCount; ++i) {
        TItemData item;
        item.FileName = QStringLiteral("/home/user/Videos/2026 summer/camera-%1 beach & sea.mp4").arg(i, 6, 10, QLatin1Char('0'));
        item.FormatIndex = i % 17;
        if (i % 3)
            item.SavePath = QStringLiteral("/home/user/Converted/%1/").arg(i % 10);
        pathChars += size_t(item.FileName.size());
        MakeItemNode(&tree, item);
    }

    saveManager.SaveList(listFile);
    const QByteArray bytes = ReadAll(listName);
    if (bytes.isEmpty())
        Fail("the export wrote nothing");
    const QString plainName = dir.filePath(QStringLiteral("plain.bin"));
    const QString safeName = dir.filePath(QStringLiteral("safe.bin"));
    const std::vector<TFigure> writing = MeasureTogether({
        {[&] { saveManager.SaveList(listFile); }},
        {[&] {
            QFile file(plainName);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
                Fail("plain write failed");
        }},
        {[&] {
            QSaveFile file(safeName);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
                Fail("replacing write failed");
        }},
    });
    const TFigure& exportTime = writing[0];
    const TFigure& plainWrite = writing[1];
    const TFigure& safeWrite = writing[2];

    // What the list itself costs: the same items made into nodes from
    // prepared records, as the import does after reading the file.
    std::vector<TItemData> prepared;
    for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNextSibling(node))
        prepared.push_back(tree.GetNodeData<TItemNodeData>(node)->Data);
    const TFigure nodeMaking = Measure(
        [&] {
            const TListUpdate update(&tree);
            for (const TItemData& item : prepared)
                MakeItemNode(&tree, item);
        },
        [&] { tree.Clear(); });
    prepared.clear();

    // Import into an empty list, beside the document parse alone and
    // pugixml's parse of the same bytes.
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    std::vector<TContender> reading = {
        {[&] { saveManager.LoadList(listFile); }, [&] { tree.Clear(); }},
        {[&] {
            TJclSimpleXML document;
            document.LoadFromString(view);
        }},
    };
#ifdef CLIPMILL_HAVE_PUGIXML
    reading.push_back({[&] {
        pugi::xml_document document;
        if (!document.load_buffer(bytes.constData(), size_t(bytes.size())))
            Fail("pugixml rejected the file");
    }});
    reading.push_back({[&] {
        pugi::xml_document document;
        if (!document.load_file(listFile.toLocal8Bit().constData()))
            Fail("pugixml could not read the file");
    }});
#endif
    const std::vector<TFigure> read = MeasureTogether(reading);
    const TFigure& importTime = read[0];
    const TFigure& parseTime = read[1];

    // The heap the imported items keep: records, nodes and strings.
    tree.Clear();
    const std::size_t heapBefore = HeapInUse();
    saveManager.LoadList(listFile);
    const std::size_t heapAdded = HeapInUse() - heapBefore;
    if (tree.TotalCount() != unsigned(ItemCount))
        Fail("the import did not give every item back");

    std::printf("list file: %d items, %.0f characters per path, %lld bytes; the cold first run, beside the medians of runs 2 to %d\n",
        ItemCount, double(pathChars) / ItemCount, static_cast<long long>(bytes.size()), Runs);
    std::printf("%-42s %9s %9s %8s %8s   %-22s\n", "", "cold CPU", "cold wall", "CPU ms", "wall ms", "ratio cold CPU, cold wall, wall");
    Print("export (SaveList)", exportTime);
    Print("  vs the bytes in one write", exportTime, &plainWrite);
    Print("  vs the bytes in one replacing write", exportTime, &safeWrite);
    Print("one write of the bytes", plainWrite);
    Print("one replacing write (temp, sync, rename)", safeWrite);
    Print("import (LoadList into an empty list)", importTime);
    Print("document parse of the bytes", parseTime);
    Print("making the nodes from read records", nodeMaking);
    std::printf("heap kept per imported item: %.0f bytes\n", double(heapAdded) / ItemCount);
#ifdef CLIPMILL_HAVE_PUGIXML
    const TFigure& pugiParse = read[2];
    const TFigure& pugiFile = read[3];
    Print("pugixml parse of the bytes", pugiParse);
    Print("pugixml load_file", pugiFile);
    Print("  import vs pugixml parse", importTime, &pugiParse);
    Print("  document parse vs pugixml parse", parseTime, &pugiParse);
#else
    std::printf("pugixml not found: no reference parse\n");
#endif
    return 0;
}
