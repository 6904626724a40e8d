#pragma once

// The XML documents of the program's own files (TJclSimpleXML): catalogue, buffer, list files.

#include "core/exceptions.h"
#include "core/tobject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A small XML document model for the program's own files (profile catalogue,
// pending-additions buffer, list files). Text is kept as UTF-8, the system's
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

    // The same error with its message led by context and ": ", for a reader
    // that knows which document it was.
    EJclSimpleXMLError WithContext(const QString& context) const;

private:
    struct TWholeMessage
    {
        QString Text;
    };
    EJclSimpleXMLError(TWholeMessage message, int line, int column);

    int FLine;
    int FColumn;
};

// Appends text as the writer puts names and values into a document: the five
// markup characters as entities, UTF-8 as it is, and a byte that is not part
// of UTF-8 as the reference of its Windows-1252 character (0xE9 as
// "&#xE9;"). For writers of a fixed layout that do not need a document in
// memory.
void AppendXmlEscaped(std::string& out, std::string_view text);

// Writes text as AppendXmlEscaped writes its 8-bit form, when every
// character is 7-bit ASCII (the same in any code page): out needs room for
// 6 bytes per character. Returns the end of what was written, or nullptr for
// a text with any other character, which must take the 8-bit route.
char* EscapeAsciiXml(char* out, const char16_t* text, size_t size);

enum class TXmlNodeKind {
    Element,
    Text, // a run of character data beside other nodes
    CData, // <![CDATA[...]]>
    Comment, // <!--...-->
    ProcessingInstruction, // <?target data?>: Name is the target, Value the data
    DocType, // <!DOCTYPE ...>: Value is everything between "<!DOCTYPE" and ">"
};

class TJclSimpleXMLElem;
class TXmlMemory;

// Character data as it stands in a document, with its references replaced
// as the reader replaces them: raw itself when it has none, else the text
// put into scratch. For texts the reader has checked (those handed on by
// TJclSimpleXML's reading with TTakeChild).
std::string_view DecodeXmlText(std::string_view raw, std::string& scratch);

// The child nodes of an element (or the prolog entries of a document), in
// document order. Owns them; they live in the memory of their document.
class TJclSimpleXMLElems
{
public:
    TJclSimpleXMLElems(const TJclSimpleXMLElems&) = delete;
    TJclSimpleXMLElems& operator=(const TJclSimpleXMLElems&) = delete;

    int Count() const { return static_cast<int>(FCount); }
    // EListError::OutOfBounds for an index outside 0..Count()-1.
    TJclSimpleXMLElem& Item(int index) const;
    // The last child element of that name, letter case ignored (ASCII);
    // nullptr when there is none.
    TJclSimpleXMLElem* ItemNamed(std::string_view name) const;

    // Appends a child element and returns it. The texts are copied.
    TJclSimpleXMLElem& Add(std::string_view name, std::string_view value = {});
    // Appends a non-element node (text, comment, CDATA, ...).
    TJclSimpleXMLElem& AddNode(TXmlNodeKind kind, std::string_view value, std::string_view name = {});
    void Delete(int index);
    void Clear();

    // Iterates over pointers to the children.
    TJclSimpleXMLElem* const* begin() const { return FItems; }
    TJclSimpleXMLElem* const* end() const { return FItems + FCount; }

private:
    friend class TJclSimpleXMLElem;
    friend class TJclSimpleXMLProlog;
    friend class TXmlReader;
    friend struct TXmlArena;
    explicit TJclSimpleXMLElems(TXmlMemory* pool)
        : FPool(pool)
    {
    }
    // Memory goes with the document, or with Delete and Clear.
    ~TJclSimpleXMLElems() = default;
    TJclSimpleXMLElem& Append(TXmlNodeKind kind);
    void Reserve(std::uint32_t capacity);
    // Destroys the nodes of `pending` with their subtrees; leaves it empty.
    void DestroyAll(std::vector<TJclSimpleXMLElem*>& pending);
    // Removes the last child with its subtree; `scratch` is working room.
    void DeleteLast(std::vector<TJclSimpleXMLElem*>& scratch);

    TJclSimpleXMLElem** FItems = nullptr;
    std::uint32_t FCount = 0;
    std::uint32_t FCapacity = 0;
    TXmlMemory* FPool;
};

// One node. Elements have a name, a value and children; the other kinds keep
// their text in Value. Texts are views into the document's memory: valid
// until the node changes or goes, or the document is cleared or loaded again.
class TJclSimpleXMLElem
{
public:
    TJclSimpleXMLElem(const TJclSimpleXMLElem&) = delete;
    TJclSimpleXMLElem& operator=(const TJclSimpleXMLElem&) = delete;

    TXmlNodeKind Kind() const { return FKind; }
    bool IsElement() const { return FKind == TXmlNodeKind::Element; }
    std::string_view Name() const { return FName; }
    void SetName(std::string_view name);
    // For an element read from a file: its text when its content is one run
    // of character data, references decoded; otherwise empty.
    std::string_view Value() const { return FValue; }
    void SetValue(std::string_view value);
    TJclSimpleXMLElems& Items() { return FItems; }
    const TJclSimpleXMLElems& Items() const { return FItems; }

private:
    friend class TXmlReader;
    friend class TJclSimpleXMLElems;
    friend struct TXmlArena;
    TJclSimpleXMLElem(TXmlNodeKind kind, TXmlMemory* pool)
        : FItems(pool)
        , FKind(kind)
    {
    }
    ~TJclSimpleXMLElem() = default;
    // Puts a copy of text in place of the field's text, freeing the old one
    // when the node owned it.
    void ReplaceText(std::string_view& field, bool& owned, std::string_view text);

    // A text read from a file is a view into the document's copy of the
    // file; only texts set here or decoded from references own memory.
    std::string_view FName;
    std::string_view FValue;
    TJclSimpleXMLElems FItems;
    TXmlNodeKind FKind;
    bool FOwnsName = false;
    bool FOwnsValue = false;
};

// What stands before the root element: the declaration's version and
// encoding, and the other entries (comments, document type, instructions).
class TJclSimpleXMLProlog
{
public:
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
    explicit TJclSimpleXMLProlog(TXmlMemory* pool)
        : FItems(pool)
    {
    }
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
    // The largest file read: about 5 million items of a list.
    static constexpr std::uint64_t MaxFileBytes = std::uint64_t(1) << 30;
    // EFOpenError when the file cannot be opened or read, is not a regular
    // file (a device, a pipe) or holds more than MaxFileBytes.
    void LoadFromFile(const QString& fileName);

    // Reads a document whose root holds a long run of children (a list file)
    // without keeping them: each element child of the root is handed to Take
    // as soon as it is read whole, and then dropped, so that reading costs
    // the memory of one child besides the file's bytes. The texts of a
    // handed child are views of those bytes as they stand, references not
    // replaced (DecodeXmlText replaces them); they stay until the document is
    // cleared or read again. Errors as LoadFromFile, a bad reference
    // included; children handed on before an error are not taken back, so a
    // caller keeps what it was handed only once the load returned.
    using TTakeChild = std::function<void(const TJclSimpleXMLElem& Child)>;
    void LoadFromFile(const QString& fileName, const TTakeChild& Take);

    // The document in the fixed format: declaration, prolog entries, then the
    // root; CR LF after every line, two blanks of indentation per level.
    std::string SaveToString() const;
    // Creates the file, or cuts an existing one to length 0, and writes it.
    // EFCreateError / EFOpenError when it cannot be opened, EOSError when
    // writing fails.
    void SaveToFile(const QString& fileName) const;

private:
    void Load(std::unique_ptr<TXmlArena> arena, size_t size, const TTakeChild* take);
    void LoadFile(const QString& fileName, const TTakeChild* take);

    // All nodes of the document; a load builds a new one and drops the old
    // one whole.
    std::unique_ptr<TXmlArena> FArena;
};
