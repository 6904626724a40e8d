#pragma once

// What the node model and the reader of XML documents share: the memory of
// one document, and the case-blind comparison of names.

#include "core/SimpleXML.h"
#include "core/blockpool.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

// The nodes, child lists and texts of one document come from one pool, which
// goes whole with the document.
class TXmlMemory : public TBlockPool
{
public:
    // A copy of text in this memory; an empty text takes none.
    std::string_view Copy(std::string_view text)
    {
        if (text.empty())
            return {};
        char* copy = static_cast<char*>(Allocate(text.size()));
        std::memcpy(copy, text.data(), text.size());
        return {copy, text.size()};
    }

    void ReleaseText(std::string_view text)
    {
        if (!text.empty())
            Release(const_cast<char*>(text.data()), text.size());
    }
};

struct TFreeBytes
{
    void operator()(char* bytes) const { std::free(bytes); }
};

// The memory of one document: its nodes, their child lists and texts, and
// the bytes it was read from, which the texts read from them point into.
struct TXmlArena
{
    TXmlMemory Pool;
    std::unique_ptr<char[], TFreeBytes> Source;
    TJclSimpleXMLProlog Prolog{&Pool};
    TJclSimpleXMLElem Root{TXmlNodeKind::Element, &Pool};
};

inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}
