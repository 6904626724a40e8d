#pragma once

// The reading rules of list files, for every program that imports one.

#include "core/queueitem.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TJclSimpleXML;

// One item of a list file. The texts are bytes of the system code page,
// valid during the call that hands the item on.
struct TListFileItem
{
    std::string_view FileName;
    std::int32_t FormatIndex = -1;
    std::string_view SavePath;
    // Only in a queue kept for recovery, read on request: the item's state
    // ("waiting", "converting", "done", "failed") and why it failed.
    std::string_view Status;
    std::string_view Reason;
};

// The items of one list file. Reading rules: every child of the root is an
// item, in document order; one without a "filename" child (a comment, stray
// text, an element of another kind) has nothing to convert and is passed
// over; without "format" the item has no profile (-1), without "path" no
// folder of its own. The file is read whole before any item is handed on, so
// a file that is not well-formed gives none; but of each item only where its
// texts stand in the file is kept, never a document of it.
class TListFile
{
public:
    // The file's bytes are read into Document, which is reused by every
    // load and holds them until it is cleared or read again.
    explicit TListFile(TJclSimpleXML& Document);

    // EFOpenError when the file cannot be read, EJclSimpleXMLError when it is
    // not well-formed. WithState: also each item's status and reason.
    void LoadFromFile(const QString& FileName, bool WithState = false);
    // The items that will be handed on (up to a bad format).
    std::size_t Count() const { return FItems.size(); }
    // Hands the items on in document order. A format that is not a decimal
    // integer raises EConvertError at that item, after the items before it
    // were handed on.
    void ForEachItem(const std::function<void(const TListFileItem&)>& Item) const;

private:
    // Texts as they stand in the file, references not yet replaced.
    struct TRecord
    {
        std::string_view FileName;
        std::string_view SavePath;
        std::int32_t FormatIndex;
    };
    struct TState
    {
        std::string_view Status;
        std::string_view Reason;
    };

    TJclSimpleXML& FDocument;
    std::vector<TRecord> FItems;
    std::vector<TState> FStates;
    // The format of the first item whose format is not a number; nothing
    // after it is kept.
    std::optional<std::string> FBadFormat;
};

// The items of a list mostly share a few output folders: each folder is
// converted once and its wide string shared by every item that names it.
class TFolderNames
{
public:
    QString Wide(std::string_view bytes);
    // The same, and whether the name names a folder only as its bytes (they
    // are not text); asked of the disk once per folder.
    QString Wide(std::string_view bytes, bool& NotText);

private:
    struct TName
    {
        QString Wide;
        // -1 not asked yet, else 0 or 1.
        int NotText = -1;
    };
    struct THash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, TName, THash, std::equal_to<>> FNames;
};

// The queue item that a list file's item makes, waiting: its name and folder
// as text, folders shared through Folders. A file or folder name that holds
// bytes that are not text cannot be used: Refused then says so, and the item
// is not to be queued as it is.
TItemData QueueItemOf(const TListFileItem& Read, TFolderNames& Folders, QString& Refused);
