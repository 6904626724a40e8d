/*
 * Reads an XML list file into queue items in two passes. Loading notes, for each child of the
 * root, only views of its raw texts inside the document's buffer. Walking decodes one item at a
 * time into scratch strings and hands it to a callback, which can turn it into a queue item, with
 * folder names converted through a shared table. The document passed to the constructor must stay
 * loaded and unchanged between the two passes, or the views dangle.
 */
#include "core/listfile.h"

#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/exceptions.h"

TListFile::TListFile(TJclSimpleXML& Document)
    : FDocument(Document)
{
}

void TListFile::LoadFromFile(const QString& FileName, bool WithState)
{
    // Emptied before the document reads again, because the old records point into the bytes it is
    // about to replace.
    FItems.clear();
    FStates.clear();
    FBadFormat.reset();
    std::string format;
    try {
        FDocument.LoadFromFile(FileName, [&](const TJclSimpleXMLElem& child) {
            if (FBadFormat)
                return;
            const TJclSimpleXMLElems& fields = child.Items();
            const TJclSimpleXMLElem* fileName = fields.ItemNamed("filename");
            if (!fileName)
                return;
            TRecord item{};
            item.FormatIndex = -1;
            if (const TJclSimpleXMLElem* formatField = fields.ItemNamed("format")) {
                // The view may point into the local scratch string, so a bad format is copied to
                // outlive this function.
                const std::string_view text = DecodeXmlText(formatField->Value(), format);
                int index = 0;
                if (!TryStrToInt(text, index)) {
                    FBadFormat = std::string(text);
                    return;
                }
                item.FormatIndex = index;
            }
            item.FileName = fileName->Value();
            if (const TJclSimpleXMLElem* path = fields.ItemNamed("path"))
                item.SavePath = path->Value();
            FItems.push_back(item);
            if (WithState) {
                // Grows in step with FItems, so one index serves both; the early returns above
                // leave before either is extended.
                TState& state = FStates.emplace_back();
                if (const TJclSimpleXMLElem* status = fields.ItemNamed("status"))
                    state.Status = status->Value();
                if (const TJclSimpleXMLElem* reason = fields.ItemNamed("reason"))
                    state.Reason = reason->Value();
            }
        });
    } catch (...) {
        // The records point into bytes the failed load has let go.
        FItems.clear();
        FStates.clear();
        FBadFormat.reset();
        throw;
    }
}

void TListFile::ForEachItem(const std::function<void(const TListFileItem&)>& Item) const
{
    // One scratch string per field, as all four decoded views must be valid together during the
    // callback.
    std::string fileName, savePath, status, reason;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TRecord& record = FItems[i];
        TListFileItem item;
        item.FileName = DecodeXmlText(record.FileName, fileName);
        item.FormatIndex = record.FormatIndex;
        item.SavePath = DecodeXmlText(record.SavePath, savePath);
        // Without WithState there are no states, and both texts stay empty.
        if (i < FStates.size()) {
            item.Status = DecodeXmlText(FStates[i].Status, status);
            item.Reason = DecodeXmlText(FStates[i].Reason, reason);
        }
        Item(item);
    }
    if (FBadFormat)
        (void)StrToInt(*FBadFormat); // raises the error of that item
}

QString TFolderNames::Wide(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    if (const auto known = FNames.find(bytes); known != FNames.end())
        return known->second.Wide;
    QString wide = AnsiToWide(bytes);
    // A list of all different folders gains nothing from the table.
    constexpr std::size_t MaxFolders = 256;
    if (FNames.size() < MaxFolders)
        FNames.emplace(std::string(bytes), TName{wide});
    return wide;
}

QString TFolderNames::Wide(std::string_view bytes, bool& NotText)
{
    QString wide = Wide(bytes);
    if (wide.isEmpty()) {
        NotText = false;
        return wide;
    }
    const auto known = FNames.find(bytes);
    if (known != FNames.end() && known->second.NotText >= 0) {
        NotText = known->second.NotText != 0;
        return wide;
    }
    NotText = NamesFileOnlyAsBytes(bytes, wide);
    // Looked up after Wide, which may just have added the folder. No entry means the table is
    // full, and the next call asks again.
    if (known != FNames.end())
        known->second.NotText = NotText ? 1 : 0;
    return wide;
}

TItemData QueueItemOf(const TListFileItem& Read, TFolderNames& Folders, QString& Refused)
{
    TItemData item;
    item.FileName = AnsiToWide(Read.FileName);
    // Assigned in both cases, so a refusal left from the caller's previous item is cleared.
    Refused = NamesFileOnlyAsBytes(Read.FileName, item.FileName) ? NotTextMessage(item.FileName) : QString();
    item.FormatIndex = Read.FormatIndex;
    // A folder named by bytes that are not text would be looked for under
    // another name; it is refused by its own, as a file name is.
    bool folderNotText = false;
    item.SavePath = Folders.Wide(Read.SavePath, folderNotText);
    if (Refused.isEmpty() && folderNotText)
        Refused = NotTextMessage(item.SavePath);
    return item;
}
