/*
 * Builds, edits and tears down the node tree of an XML document. Nodes and their child lists are
 * placed in a pool that belongs to the document's arena; each list passes its pool on to the nodes
 * it creates, so a whole tree shares one. Adding goes through Append, which makes a bare node, and
 * then sets copies of its texts. Removing unlinks nodes first and then hands them to DestroyAll,
 * which gives back their memory.
 */
#include "core/SimpleXML.h"

#include "core/SimpleXMLArena.h"

#include <new>
#include <utility>

EJclSimpleXMLError::EJclSimpleXMLError(const QString& what, int line, int column)
    : Exception(QStringLiteral("Invalid XML document: %1 (line %2, column %3)").arg(what).arg(line).arg(column))
    , FLine(line)
    , FColumn(column)
{
}

EJclSimpleXMLError::EJclSimpleXMLError(TWholeMessage message, int line, int column)
    : Exception(std::move(message.Text))
    , FLine(line)
    , FColumn(column)
{
}

EJclSimpleXMLError EJclSimpleXMLError::WithContext(const QString& context) const
{
    // The wrapper type selects the constructor that takes the message as it is; the other one
    // would add the "Invalid XML document" lead and the position a second time.
    return EJclSimpleXMLError(TWholeMessage{context + QLatin1String(": ") + Message()}, FLine, FColumn);
}

// ---------------------------------------------------------------------------
// Nodes

TJclSimpleXMLElem& TJclSimpleXMLElems::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    return *FItems[static_cast<size_t>(index)];
}

TJclSimpleXMLElem* TJclSimpleXMLElems::ItemNamed(std::string_view name) const
{
    // Counts down so that the last of several equal names wins; the test comes before the
    // decrement, so an empty list ends at once without wrapping.
    for (size_t i = FCount; i-- > 0;) {
        TJclSimpleXMLElem* child = FItems[i];
        if (child->IsElement() && SameTextAscii(child->FName, name))
            return child;
    }
    return nullptr;
}

// Grows the pointer array and does not shrink it. Nodes stay where they are, so references to them
// survive, but begin() and end() taken earlier do not.
void TJclSimpleXMLElems::Reserve(std::uint32_t capacity)
{
    if (capacity <= FCapacity)
        return;
    auto** items = static_cast<TJclSimpleXMLElem**>(FPool->Allocate(capacity * sizeof(TJclSimpleXMLElem*)));
    if (FCount > 0)
        std::memcpy(items, FItems, FCount * sizeof(TJclSimpleXMLElem*));
    if (FItems)
        FPool->Release(FItems, FCapacity * sizeof(TJclSimpleXMLElem*));
    FItems = items;
    FCapacity = capacity;
}

// A new last child without texts; most elements hold a few children, so the
// first list has room for four.
TJclSimpleXMLElem& TJclSimpleXMLElems::Append(TXmlNodeKind kind)
{
    if (FCount == FCapacity) {
        // Doubling a larger capacity would wrap in 32 bits. Otherwise the room goes 4, 8, 16 and
        // so on.
        if (FCapacity > UINT32_MAX / 2)
            throw std::bad_alloc();
        Reserve(FCapacity ? FCapacity * 2 : 4);
    }
    auto* node = ::new (FPool->Allocate(sizeof(TJclSimpleXMLElem))) TJclSimpleXMLElem(kind, FPool);
    FItems[FCount++] = node;
    return *node;
}

TJclSimpleXMLElem& TJclSimpleXMLElems::Add(std::string_view name, std::string_view value)
{
    return AddNode(TXmlNodeKind::Element, value, name);
}

TJclSimpleXMLElem& TJclSimpleXMLElems::AddNode(TXmlNodeKind kind, std::string_view value, std::string_view name)
{
    TJclSimpleXMLElem& node = Append(kind);
    try {
        node.SetName(name);
        node.SetValue(value);
    } catch (...) {
        // The half-made node is still the last child here; it leaves the list before its memory
        // goes.
        --FCount;
        std::vector<TJclSimpleXMLElem*> pending{&node};
        DestroyAll(pending);
        throw;
    }
    return node;
}

void TJclSimpleXMLElems::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    TJclSimpleXMLElem* gone = FItems[index];
    // Closes the gap: with 5 children and index 1, 3 pointers move down; for the last child none
    // do.
    std::memmove(FItems + index, FItems + index + 1, (FCount - static_cast<std::uint32_t>(index) - 1) * sizeof(TJclSimpleXMLElem*));
    --FCount;
    std::vector<TJclSimpleXMLElem*> pending{gone};
    DestroyAll(pending);
}

// Needs at least one child, and an empty scratch, since whatever it holds is destroyed too. The
// vector comes back empty and can serve the next call.
void TJclSimpleXMLElems::DeleteLast(std::vector<TJclSimpleXMLElem*>& scratch)
{
    scratch.push_back(FItems[--FCount]);
    DestroyAll(scratch);
}

void TJclSimpleXMLElems::Clear()
{
    if (!FItems)
        return;
    // The pointers are copied out first, because the array holding them is released next.
    std::vector<TJclSimpleXMLElem*> pending(begin(), end());
    FPool->Release(FItems, FCapacity * sizeof(TJclSimpleXMLElem*));
    FItems = nullptr;
    FCount = 0;
    FCapacity = 0;
    DestroyAll(pending);
}

// Gives the memory of subtrees back without recursion, so that a deeply
// nested document cannot overflow the stack when it goes.
void TJclSimpleXMLElems::DestroyAll(std::vector<TJclSimpleXMLElem*>& pending)
{
    while (!pending.empty()) {
        TJclSimpleXMLElem* node = pending.back();
        pending.pop_back();
        TJclSimpleXMLElems& children = node->FItems;
        // The children are queued before their array and their parent go.
        pending.insert(pending.end(), children.begin(), children.end());
        if (children.FItems)
            FPool->Release(children.FItems, children.FCapacity * sizeof(TJclSimpleXMLElem*));
        if (node->FOwnsName)
            FPool->ReleaseText(node->FName);
        if (node->FOwnsValue)
            FPool->ReleaseText(node->FValue);
        // The node was built by placement new in pool memory, so destroying it and releasing its
        // memory are separate steps.
        node->~TJclSimpleXMLElem();
        FPool->Release(node, sizeof(TJclSimpleXMLElem));
    }
}

void TJclSimpleXMLElem::ReplaceText(std::string_view& field, bool& owned, std::string_view text)
{
    // Copied before the old text goes: text may be a view of it.
    const std::string_view copy = FItems.FPool->Copy(text);
    if (owned)
        FItems.FPool->ReleaseText(field);
    field = copy;
    // An empty text counts as not owned, so it is not released later.
    owned = !copy.empty();
}

void TJclSimpleXMLElem::SetName(std::string_view name)
{
    ReplaceText(FName, FOwnsName, name);
}

void TJclSimpleXMLElem::SetValue(std::string_view value)
{
    ReplaceText(FValue, FOwnsValue, value);
}

// ---------------------------------------------------------------------------
// Document

TJclSimpleXML::TJclSimpleXML()
    : FArena(std::make_unique<TXmlArena>())
{
}

// Defined here because the header only declares TXmlArena, and unique_ptr needs the complete type
// to delete it.
TJclSimpleXML::~TJclSimpleXML() = default;

TJclSimpleXMLProlog& TJclSimpleXML::Prolog()
{
    return FArena->Prolog;
}

const TJclSimpleXMLProlog& TJclSimpleXML::Prolog() const
{
    return FArena->Prolog;
}

TJclSimpleXMLElem& TJclSimpleXML::Root()
{
    return FArena->Root;
}

const TJclSimpleXMLElem& TJclSimpleXML::Root() const
{
    return FArena->Root;
}

void TJclSimpleXML::Clear()
{
    // Replaces the arena whole, so references to the old root, prolog and nodes become invalid.
    FArena = std::make_unique<TXmlArena>();
}
