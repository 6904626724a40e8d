// Imports arbitrary bytes as a list file into a list, as the Import command
// does. An import may fail with the errors the program reports; whatever it
// added must export and import again to the same items.
#include "core/exceptions.h"
#include "engine/_consts.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {
struct TFixture
{
    QTemporaryDir Dir;
    QString Input = Dir.filePath(QStringLiteral("input.zfl"));
    QString Exported = Dir.filePath(QStringLiteral("exported.zfl"));
    TVirtualStringTree Tree;
    TTreeManager Trees{&Tree};
    TSaveManager Saves{&Tree};
};

// Made once and kept to the end: the list control and its application.
TFixture* GFixture = nullptr;

using TItems = std::vector<std::tuple<QString, std::int32_t, QString>>;

TItems ItemsOf(const TVirtualStringTree& tree)
{
    TItems items;
    for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNext(node)) {
        const auto* data = tree.GetNodeData<TItemNodeData>(node);
        if (!data || data->Status != isWaiting)
            std::abort();
        items.emplace_back(data->Data.FileName, data->Data.FormatIndex, data->Data.SavePath);
    }
    return items;
}

bool WriteFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fuzzer's own arguments are not for Qt.
    static int argc = 1;
    static char name[] = "fuzz_listimport";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    GFixture = new TFixture;
    return GFixture->Dir.isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFixture& f = *GFixture;
    f.Trees.Queue->Clear();
    if (!WriteFile(f.Input, data, size))
        std::abort();
    try {
        f.Saves.LoadList(f.Input);
    } catch (const Exception&) {
        // Reported to the user; the items before the fault stay.
    }
    const TItems imported = ItemsOf(f.Tree);
    if (imported.empty())
        return 0;

    f.Saves.SaveList(f.Exported);
    f.Trees.Queue->Clear();
    f.Saves.LoadList(f.Exported);
    if (ItemsOf(f.Tree) != imported) {
        std::fprintf(stderr, "an exported list imports to other items\n");
        std::abort();
    }
    return 0;
}
