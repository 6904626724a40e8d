#include "core/listfile.h"

#include "core/SimpleXML.h"
#include "core/exceptions.h"

void ReadListItems(const TJclSimpleXML& Document, const std::function<void(const TListFileItem&)>& Item, bool WithState)
{
    for (const TJclSimpleXMLElem* child : Document.Root().Items()) {
        const TJclSimpleXMLElems& fields = child->Items();
        const TJclSimpleXMLElem* fileName = fields.ItemNamed("filename");
        if (!fileName)
            continue;
        const TJclSimpleXMLElem* format = fields.ItemNamed("format");
        const TJclSimpleXMLElem* path = fields.ItemNamed("path");
        TListFileItem item;
        item.FileName = fileName->Value();
        item.FormatIndex = format ? StrToInt(format->Value()) : -1;
        if (path)
            item.SavePath = path->Value();
        if (WithState) {
            if (const TJclSimpleXMLElem* status = fields.ItemNamed("status"))
                item.Status = status->Value();
            if (const TJclSimpleXMLElem* reason = fields.ItemNamed("reason"))
                item.Reason = reason->Value();
        }
        Item(item);
    }
}
