#include "list/itemManager.h"

#include "core/codepage.h"
#include "core/exceptions.h"

#include <string>
#include <string_view>

TItemManager* GItemManager = nullptr;

namespace {
std::string_view ChildValue(const TJclSimpleXMLElem& item, const char* name)
{
    const TJclSimpleXMLElem* child = item.Items().ItemNamed(name);
    return child ? child->Value() : std::string_view();
}
} // namespace

TItemManager::TItemManager()
    : Document(std::make_unique<TJclSimpleXML>())
{
    Document->Prolog().SetEncoding("UTF-8");
    Document->Root().SetName("list");
}

TItemManager::~TItemManager() = default;

// The buffer is an XML document, which holds the system's 8-bit text.
void TItemManager::AddItem(const QString& FileName, std::int32_t FormatIndex, const QString& Path)
{
    TJclSimpleXMLElem& item = Document->Root().Items().Add("item");
    item.Items().Add("filename", WideToAnsi(FileName));
    item.Items().Add("format", std::to_string(FormatIndex));
    item.Items().Add("path", WideToAnsi(Path));
}

std::int32_t TItemManager::ItemFormat(int Index) const
{
    return StrToInt(ChildValue(Document->Root().Items().Item(Index), "format"));
}

QString TItemManager::ItemPath(int Index) const
{
    return AnsiToWide(ChildValue(Document->Root().Items().Item(Index), "path"));
}

void TItemManager::ClearItems()
{
    Document->Root().Items().Clear();
}

int TItemManager::Count() const
{
    return Document->Root().Items().Count();
}
