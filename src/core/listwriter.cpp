#include "core/listwriter.h"

#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/exceptions.h"
#include "core/listfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace {
[[noreturn]] void ThrowWriteError(const QString& fileName, bool existed, const QString& reason)
{
    if (existed)
        throw EFOpenError(fileName, reason);
    throw EFCreateError(fileName, reason);
}

// Writes under a temporary name beside the file and puts the new file in its
// place only when all of it is on disk, so a failed export never costs the
// user the list saved before. Dropped without Commit, the temporary goes.
class TReplacingFile
{
public:
    explicit TReplacingFile(const QString& fileName)
        : FName(fileName)
        , FExisted(QFileInfo::exists(fileName))
        , FFile(fileName)
    {
        // Unbuffered, so that a failing write is seen here: a buffered flush
        // that fails inside commit() would still rename the short file.
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            ThrowWriteError(FName, FExisted, FFile.errorString());
    }

    void Write(const char* next, size_t size)
    {
        auto left = static_cast<qint64>(size);
        while (left > 0) {
            // A short write is retried; the retry reports the reason it stopped.
            const qint64 written = FFile.write(next, left);
            if (written <= 0) {
                const QString reason = FFile.errorString();
                FFile.cancelWriting();
                ThrowWriteError(FName, FExisted, reason);
            }
            next += written;
            left -= written;
        }
    }

    void Commit()
    {
        if (!FFile.commit())
            ThrowWriteError(FName, FExisted, FFile.errorString());
    }

private:
    QString FName;
    bool FExisted;
    QSaveFile FFile;
};

constexpr std::string_view StatusWords[] = {"waiting", "converting", "done", "failed", "stopped"};

std::string_view StatusWord(std::int32_t status)
{
    return status >= 0 && status < std::int32_t(std::size(StatusWords)) ? StatusWords[status] : StatusWords[isWaiting];
}

// Puts the export's lines together straight from the records, in a buffer
// of fixed size that goes to the file whenever it fills: building a document
// of a long list would cost many times the writing of its bytes, and the
// memory used stays the same for any length of list. The lines are the ones
// the document writes for a root "list" with "item" children.
class TListWriter
{
public:
    explicit TListWriter(TReplacingFile& file)
        : FFile(file)
        , FBuffer(new char[Capacity])
        , FNext(FBuffer.get())
    {
    }

    void Put(std::string_view text)
    {
        if (text.empty())
            return;
        if (text.size() > Capacity) {
            Flush();
            FFile.Write(text.data(), text.size());
            return;
        }
        std::memcpy(Room(text.size()), text.data(), text.size());
        FNext += text.size();
    }

    // The opening, the escaped 8-bit form of text and the closing; or just
    // the empty-element line for an empty text. The fixed parts need no
    // escaping.
    void Field(std::string_view open, const QString& text, std::string_view close, std::string_view empty)
    {
        if (text.isEmpty()) {
            Put(empty);
            return;
        }
        const auto size = static_cast<size_t>(text.size());
        const size_t most = open.size() + 6 * size + close.size();
        if (most <= Capacity) {
            char* start = Room(most);
            if (char* end = EscapeAsciiXml(start + open.size(), reinterpret_cast<const char16_t*>(text.utf16()), size)) {
                std::memcpy(start, open.data(), open.size());
                std::memcpy(end, close.data(), close.size());
                FNext = end + close.size();
                return;
            }
        }
        // Characters outside 7-bit ASCII are written as UTF-8 text.
        std::string escaped(open);
        AppendXmlEscaped(escaped, WideToAnsi(text));
        escaped += close;
        Put(escaped);
    }

    // One item in the list file's lines.
    void Item(const TItemNodeData& item)
    {
        Field(
            "  <item>\r\n    <filename>", item.Data.FileName, "</filename>\r\n    <format>", "  <item>\r\n    <filename/>\r\n    <format>");
        Number(item.Data.FormatIndex);
        Field("</format>\r\n    <path>", item.Data.SavePath, "</path>\r\n  </item>\r\n", "</format>\r\n    <path/>\r\n  </item>\r\n");
    }

    // One item of a queue kept for recovery, with its state: one line, and
    // what the reading rules take as given left out (no folder, waiting), as
    // the whole queue is written again after each change.
    void ItemWithState(const TItemNodeData& item)
    {
        Field("<item><filename>", item.Data.FileName, "</filename><format>", "<item><filename/><format>");
        Number(item.Data.FormatIndex);
        Field("</format><path>", item.Data.SavePath, "</path>", "</format>");
        if (item.Status != isWaiting) {
            Put("<status>");
            Put(StatusWord(item.Status));
            Put("</status>");
        }
        if (item.Status == isFailed || item.Status == isStopped)
            Field("<reason>", item.Data.FailReason, "</reason>", {});
        Put("</item>\n");
    }

    void Number(std::int32_t value)
    {
        char* at = Room(16);
        FNext = std::to_chars(at, at + 16, value).ptr;
    }

    void Flush()
    {
        FFile.Write(FBuffer.get(), static_cast<size_t>(FNext - FBuffer.get()));
        FNext = FBuffer.get();
    }

private:
    // Large enough that the writes cost little more than one write of
    // everything, small enough to stay in the processor's cache.
    static constexpr size_t Capacity = size_t(128) << 10;

    // At least `size` (at most Capacity) free bytes at FNext.
    char* Room(size_t size)
    {
        if (static_cast<size_t>(FBuffer.get() + Capacity - FNext) < size)
            Flush();
        return FNext;
    }

    TReplacingFile& FFile;
    std::unique_ptr<char[]> FBuffer;
    char* FNext;
};

constexpr std::string_view ListDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

} // namespace

void WriteListFile(const QString& FileName, const TQueue& Queue)
{
    TReplacingFile file(FileName);
    TListWriter out(file);
    out.Put(ListDeclaration);
    if (Queue.Empty()) {
        out.Put("<list/>\r\n");
    } else {
        out.Put("<list>\r\n");
        for (std::size_t i = 0; i < Queue.Count(); ++i)
            out.Item(Queue.At(i));
        out.Put("</list>\r\n");
    }
    out.Flush();
    file.Commit();
}

void WriteQueueFile(const QString& FileName, const std::vector<TItemNodeData>& Items)
{
    TReplacingFile file(FileName);
    TListWriter out(file);
    out.Put(ListDeclaration);
    if (Items.empty()) {
        out.Put("<list/>\r\n");
    } else {
        out.Put("<list>\r\n");
        for (const TItemNodeData& item : Items)
            out.ItemWithState(item);
        out.Put("</list>\r\n");
    }
    out.Flush();
    file.Commit();
}

std::vector<TItemNodeData> ReadQueueFile(const QString& FileName)
{
    TJclSimpleXML document;
    TListFile list(document);
    list.LoadFromFile(FileName, true);
    std::vector<TItemNodeData> items;
    items.reserve(list.Count());
    TFolderNames folders;
    list.ForEachItem([&](const TListFileItem& read) {
        TItemNodeData& item = items.emplace_back();
        QString refusal;
        item.Data = QueueItemOf(read, folders, refusal);
        if (read.Status == StatusWord(isDone)) {
            item.Status = isDone;
        } else if (read.Status == StatusWord(isFailed) || read.Status == StatusWord(isStopped)) {
            item.Status = read.Status == StatusWord(isFailed) ? isFailed : isStopped;
            item.Data.FailReason = AnsiToWide(read.Reason);
        } else if (read.Status == StatusWord(isConverting)) {
            // Its conversion ended with the program.
            item.Status = isFailed;
            item.Data.FailReason = QStringLiteral("interrupted");
        }
    });
    return items;
}
