#include "list/saveManager.h"

#include "engine/_consts.h"
#include "list/treeManager.h"
#include "platform/SimpleXML.h"
#include "platform/VirtualTrees.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"

#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <utility>

TSaveManager* GSaveManager = nullptr;

namespace {
// Empties the document in one step and gives it the list file's own
// declaration and root name, whatever an import left behind, so that other
// readers always get the format they know.
void ResetToListFormat(TJclSimpleXML& document)
{
    document.Clear();
    document.Prolog().SetVersion("1.0");
    document.Prolog().SetEncoding("UTF-8");
    document.Root().SetName("list");
}

// The export's lines are the ones the document writes for a root "list"
// with "item" children after ResetToListFormat; they are put together here
// straight from the records, as building a document of a long list costs
// many times the writing of its bytes.
constexpr std::string_view ListDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// "    <name>value</name>", or "    <name/>" for an empty value. The fixed
// names need no escaping.
void AppendField(std::string& out, std::string_view name, std::string_view value)
{
    out += "    <";
    out += name;
    if (value.empty()) {
        out += "/>\r\n";
        return;
    }
    out += '>';
    AppendXmlEscaped(out, value);
    out += "</";
    out += name;
    out += ">\r\n";
}

[[noreturn]] void ThrowWriteError(const QString& fileName, bool existed, const QString& reason)
{
    if (existed)
        throw EFOpenError(fileName, reason);
    throw EFCreateError(fileName, reason);
}

// Writes the bytes under a temporary name beside the file and puts them in
// its place only when all of them are on disk, so a failed export never
// costs the user the list saved before.
void ReplaceFile(const QString& fileName, const std::string& bytes)
{
    const bool existed = QFileInfo::exists(fileName);
    QSaveFile file(fileName);
    // Unbuffered, so that a failing write is seen here: a buffered flush
    // that fails inside commit() would still rename the short file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowWriteError(fileName, existed, file.errorString());
    const char* next = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        // A short write is retried; the retry reports the reason it stopped.
        const qint64 written = file.write(next, left);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            ThrowWriteError(fileName, existed, reason);
        }
        next += written;
        left -= written;
    }
    if (!file.commit())
        ThrowWriteError(fileName, existed, file.errorString());
}

// Holds the list's repainting and scroll range back over a run of node
// makings, so that a long import works them out once instead of per item.
class TListUpdate
{
public:
    explicit TListUpdate(TVirtualStringTree* tree)
        : FTree(tree)
    {
        FTree->BeginUpdate();
    }
    ~TListUpdate() { FTree->EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TVirtualStringTree* FTree;
};

// The items of a list mostly share a few output folders: each folder is
// converted once and its wide string shared by every item that names it.
class TFolderNames
{
public:
    QString Wide(std::string_view bytes)
    {
        if (bytes.empty())
            return {};
        if (const auto known = FNames.find(bytes); known != FNames.end())
            return known->second;
        QString wide = AnsiToWide(bytes);
        // A list of all different folders gains nothing from the table.
        if (FNames.size() < MaxFolders)
            FNames.emplace(bytes, wide);
        return wide;
    }

private:
    static constexpr size_t MaxFolders = 256;
    // Keys are views of the document, which outlives the import loop.
    std::unordered_map<std::string_view, QString> FNames;
};
}

TSaveManager::TSaveManager(TVirtualStringTree* Tree)
    : Tree(Tree)
    , Document(new TJclSimpleXML)
{
    ResetToListFormat(*Document);
}

TSaveManager::~TSaveManager()
{
    delete Document;
}

void TSaveManager::SaveList(const std::string& FileName)
{
    // The document is left as after any export: empty, in the list format.
    ResetToListFormat(*Document);
    std::string bytes;
    // Room for items with paths of about 80 characters each, so a usual list
    // is put together without copying itself; the pages left unused are
    // never touched. A walk to measure the paths first costs more than it
    // saves.
    bytes.reserve(ListDeclaration.size() + 16 + size_t(Tree->TotalCount()) * 256);
    bytes += ListDeclaration;
    bytes += "<list>\r\n";
    bool anyItem = false;
    char format[16];
    for (PVirtualNode node = Tree->GetFirst(); node; node = Tree->GetNextSibling(node)) {
        const TItemNodeData* data = Tree->GetNodeData<TItemNodeData>(node);
        if (!data)
            continue;
        anyItem = true;
        bytes += "  <item>\r\n";
        AppendField(bytes, "filename", WideToAnsi(data->Data.FileName));
        const auto digits = std::to_chars(format, format + sizeof format, data->Data.FormatIndex);
        AppendField(bytes, "format", std::string_view(format, size_t(digits.ptr - format)));
        AppendField(bytes, "path", WideToAnsi(data->Data.SavePath));
        bytes += "  </item>\r\n";
    }
    if (anyItem) {
        bytes += "</list>\r\n";
    } else {
        bytes.resize(ListDeclaration.size());
        bytes += "<list/>\r\n";
    }
    ReplaceFile(AnsiToWide(FileName), bytes);
}

void TSaveManager::LoadList(const std::string& FileName)
{
    const QString name = AnsiToWide(FileName);
    if (!QFileInfo::exists(name))
        return;
    Document->LoadFromFile(name);

    // The read items are dropped once they are in the list, whatever happens.
    try {
        const TListUpdate update(Tree);
        TFolderNames folders;
        for (const TJclSimpleXMLElem* item : Document->Root().Items()) {
            const TJclSimpleXMLElems& fields = item->Items();
            // A child without a file name (a comment, stray text, an element
            // of another kind) has nothing to convert.
            const TJclSimpleXMLElem* fileName = fields.ItemNamed("filename");
            if (!fileName)
                continue;
            const TJclSimpleXMLElem* format = fields.ItemNamed("format");
            const TJclSimpleXMLElem* path = fields.ItemNamed("path");
            TItemData data;
            data.FileName = AnsiToWide(fileName->Value());
            // Without a format the item has no profile, as when it was added
            // with an empty catalogue.
            data.FormatIndex = format ? StrToInt(format->Value()) : -1;
            if (path)
                data.SavePath = folders.Wide(path->Value());
            data.Running = false;
            data.MarqueePos = 0;
            MakeItemNode(Tree, std::move(data));
        }
    } catch (...) {
        ResetToListFormat(*Document);
        throw;
    }
    ResetToListFormat(*Document);
}
