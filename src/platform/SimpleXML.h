#pragma once

#include "platform/exceptions.h"
#include "platform/tobject.h"

#include <QString>

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

// A small XML document model for the program's own files (profile catalogue,
// pending-additions buffer, list files). Text is kept as bytes of the system
// code page; the declared encoding is not acted upon. The reader is lenient in
// the ways those files need and the writer produces one fixed byte format.

// A document that is not well-formed. The message says what and where
// (line and column, both counted from 1; columns count bytes).
class EJclSimpleXMLError : public Exception
{
public:
    EJclSimpleXMLError(const QString& what, int line, int column);
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    int FLine;
    int FColumn;
};

// Appends text as the writer puts names and values into a document: the five
// markup characters as entities, every byte from 0x80 on as "&#xHH;". For
// writers of a fixed layout that do not need a document in memory.
void AppendXmlEscaped(std::string& out, std::string_view text);

enum class TXmlNodeKind {
    Element,
    Text,                  // a run of character data beside other nodes
    CData,                 // <![CDATA[...]]>
    Comment,               // <!--...-->
    ProcessingInstruction, // <?target data?>: Name is the target, Value the data
    DocType,               // <!DOCTYPE ...>: Value is everything between "<!DOCTYPE" and ">"
};

class TJclSimpleXMLElem;

// The child nodes of an element (or the prolog entries of a document), in
// document order. Owns them; they live in the memory of their document.
class TJclSimpleXMLElems
{
public:
    explicit TJclSimpleXMLElems(std::pmr::memory_resource* resource = std::pmr::get_default_resource());
    TJclSimpleXMLElems(const TJclSimpleXMLElems&) = delete;
    TJclSimpleXMLElems& operator=(const TJclSimpleXMLElems&) = delete;
    ~TJclSimpleXMLElems();

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError::OutOfBounds for an index outside 0..Count()-1.
    TJclSimpleXMLElem& Item(int index) const;
    // The last child element of that name, letter case ignored (ASCII);
    // nullptr when there is none.
    TJclSimpleXMLElem* ItemNamed(std::string_view name) const;

    // Appends a child element and returns it.
    TJclSimpleXMLElem& Add(std::string name, std::string value = {});
    // Appends a non-element node (text, comment, CDATA, ...).
    TJclSimpleXMLElem& AddNode(TXmlNodeKind kind, std::string value, std::string name = {});
    void Delete(int index);
    void Clear();

    // Iterates over pointers to the children.
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    friend class TJclSimpleXMLElem;
    friend class TXmlReader;
    friend struct TXmlArena;
    std::pmr::memory_resource* Resource() const { return FItems.get_allocator().resource(); }
    void DestroyAll(std::vector<TJclSimpleXMLElem*> pending);
    std::pmr::vector<TJclSimpleXMLElem*> FItems;
};

// One node. Elements have a name, a value and children; the other kinds keep
// their text in Value.
class TJclSimpleXMLElem
{
public:
    explicit TJclSimpleXMLElem(std::string name = {}, std::string value = {},
                               TXmlNodeKind kind = TXmlNodeKind::Element,
                               std::pmr::memory_resource* resource = std::pmr::get_default_resource());
    TJclSimpleXMLElem(const TJclSimpleXMLElem&) = delete;
    TJclSimpleXMLElem& operator=(const TJclSimpleXMLElem&) = delete;
    ~TJclSimpleXMLElem();

    TXmlNodeKind Kind() const { return FKind; }
    bool IsElement() const { return FKind == TXmlNodeKind::Element; }
    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    // For an element read from a file: its text when its content is one run
    // of character data, references decoded; otherwise empty.
    const std::string& Value() const { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }
    TJclSimpleXMLElems& Items() { return FItems; }
    const TJclSimpleXMLElems& Items() const { return FItems; }

private:
    friend class TXmlReader;
    friend class TJclSimpleXMLElems;
    friend struct TXmlArena;
    std::string FName;
    std::string FValue;
    TJclSimpleXMLElems FItems;
    TXmlNodeKind FKind;
};

// What stands before the root element: the declaration's version and
// encoding, and the other entries (comments, document type, instructions).
class TJclSimpleXMLProlog
{
public:
    explicit TJclSimpleXMLProlog(std::pmr::memory_resource* resource = std::pmr::get_default_resource())
        : FItems(resource)
    {
    }
    const std::string& Version() const { return FVersion; }
    void SetVersion(std::string version) { FVersion = std::move(version); }
    // An empty encoding is left out of the declaration.
    const std::string& Encoding() const { return FEncoding; }
    void SetEncoding(std::string encoding) { FEncoding = std::move(encoding); }
    TJclSimpleXMLElems& Items() { return FItems; }
    const TJclSimpleXMLElems& Items() const { return FItems; }

private:
    friend class TJclSimpleXML;
    friend struct TXmlArena;
    std::string FVersion = "1.0";
    std::string FEncoding = "iso-8859-1";
    TJclSimpleXMLElems FItems;
};

struct TXmlArena;

class TJclSimpleXML : public TObject
{
public:
    TJclSimpleXML();
    ~TJclSimpleXML() override;

    TJclSimpleXMLProlog& Prolog();
    const TJclSimpleXMLProlog& Prolog() const;
    TJclSimpleXMLElem& Root();
    const TJclSimpleXMLElem& Root() const;

    // Empties the document at once, as a new one is: no prolog entries, an
    // unnamed root without children, version "1.0" and encoding "iso-8859-1".
    void Clear();

    // Replaces the whole document with the one read; on an error
    // (EJclSimpleXMLError) the document is left as it was. A document
    // without a root element gives a root without children that keeps its
    // name. A file missing its declaration gives version "1.0" and encoding
    // "iso-8859-1"; a declaration without encoding gives an empty encoding.
    void LoadFromString(std::string_view bytes);
    // EFOpenError when the file cannot be opened or read.
    void LoadFromFile(const QString& fileName);

    // The document in the fixed format: declaration, prolog entries, then the
    // root; CR LF after every line, two blanks of indentation per level.
    std::string SaveToString() const;
    // Creates the file, or cuts an existing one to length 0, and writes it.
    // EFCreateError / EFOpenError when it cannot be opened, EOSError when
    // writing fails.
    void SaveToFile(const QString& fileName) const;

private:
    // All nodes of the document; a load builds a new one and drops the old
    // one whole.
    std::unique_ptr<TXmlArena> FArena;
};
