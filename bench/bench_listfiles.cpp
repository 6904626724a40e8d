// Export and import of a long list file: time of each, memory the imported
// items keep, and the same file parsed by pugixml as the yardstick.
#include "engine/_consts.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/SimpleXML.h"
#include "platform/VirtualTrees.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

#ifdef CLIPMILL_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {
constexpr int ItemCount = 100000;
constexpr int Runs = 5;

// Median of several runs, in milliseconds; prepare runs untimed before each.
double MedianMs(const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail("no temporary folder");
    const QString listName = dir.filePath(QStringLiteral("list.zfl"));
    const std::string listFile = WideToAnsi(listName);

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

    const double exportMs = MedianMs([&] { saveManager.SaveList(listFile); });
    const QByteArray bytes = ReadAll(listName);
    if (bytes.isEmpty())
        Fail("the export wrote nothing");

    const QString plainName = dir.filePath(QStringLiteral("plain.bin"));
    const double plainWriteMs = MedianMs([&] {
        QFile file(plainName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
            Fail("plain write failed");
    });
    const QString safeName = dir.filePath(QStringLiteral("safe.bin"));
    const double safeWriteMs = MedianMs([&] {
        QSaveFile file(safeName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
            Fail("replacing write failed");
    });

    // Import into an empty list; the heap it keeps is the records' and nodes'.
    std::size_t heapAdded = 0;
    const double importMs = MedianMs(
        [&] {
            const std::size_t before = HeapInUse();
            saveManager.LoadList(listFile);
            heapAdded = HeapInUse() - before;
        },
        [&] {
            tree.Clear();
            malloc_trim(0);
        });
    if (tree.TotalCount() != unsigned(ItemCount))
        Fail("the import did not give every item back");

    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    const double parseMs = MedianMs([&] {
        TJclSimpleXML document;
        document.LoadFromString(view);
    });

    std::printf("list file: %d items, %.0f characters per path, %lld bytes\n", ItemCount, double(pathChars) / ItemCount,
                static_cast<long long>(bytes.size()));
    std::printf("export (SaveList)                    %8.1f ms\n", exportMs);
    std::printf("  same bytes, one write              %8.1f ms   export = %.2fx\n", plainWriteMs, exportMs / plainWriteMs);
    std::printf("  same bytes, one write, replacing   %8.1f ms   export = %.2fx\n", safeWriteMs, exportMs / safeWriteMs);
    std::printf("import (LoadList, empty list)        %8.1f ms\n", importMs);
    std::printf("  document parse only                %8.1f ms\n", parseMs);
    std::printf("  heap kept per imported item        %8.0f bytes\n", double(heapAdded) / ItemCount);
#ifdef CLIPMILL_HAVE_PUGIXML
    const double pugiParseMs = MedianMs([&] {
        pugi::xml_document document;
        if (!document.load_buffer(bytes.constData(), size_t(bytes.size())))
            Fail("pugixml rejected the file");
    });
    const double pugiFileMs = MedianMs([&] {
        pugi::xml_document document;
        if (!document.load_file(listFile.c_str()))
            Fail("pugixml could not read the file");
    });
    std::printf("pugixml parse (from memory)          %8.1f ms   import = %.2fx, parse = %.2fx\n", pugiParseMs,
                importMs / pugiParseMs, parseMs / pugiParseMs);
    std::printf("pugixml load_file                    %8.1f ms   import = %.2fx\n", pugiFileMs, importMs / pugiFileMs);
#else
    std::printf("pugixml not found: no reference parse\n");
#endif
    return 0;
}
