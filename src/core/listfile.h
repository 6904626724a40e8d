#pragma once

// The reading rules of list files, for every program that imports one.

#include <cstdint>
#include <functional>
#include <string_view>

class TJclSimpleXML;

// One item of a list file as its document holds it. The texts are bytes of
// the system code page and point into the document.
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

// The reading rules of list files, for everything that imports one: every
// child of the root is an item, in document order; one without a "filename"
// child (a comment, stray text, an element of another kind) has nothing to
// convert and is passed over; without "format" the item has no profile (-1),
// without "path" no folder of its own. A format that is not a decimal integer
// raises EConvertError at that item, after the items before it were handed
// on, and stops the reading there.
void ReadListItems(const TJclSimpleXML& Document, const std::function<void(const TListFileItem&)>& Item, bool WithState = false);
