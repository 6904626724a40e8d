#include "core/commandManager.h"

#include "core/codepage.h"
#include "core/programfolder.h"

#include <QFileInfo>

TCommandManager* GCommandManager = nullptr;

TCommandManager::TCommandManager()
    : FDocument(std::make_unique<TJclSimpleXML>())
{
    LoadProfiles(ProgramFolder() + QStringLiteral("command"));
}

TCommandManager::~TCommandManager() = default;

void TCommandManager::LoadProfiles(const QString& Path)
{
    const QFileInfo file(Path);
    if (!file.exists() || file.isDir())
        return;
    try {
        FDocument->LoadFromFile(Path);
    } catch (const EJclSimpleXMLError& error) {
        // The reader knows where in the text, not which file it was.
        throw error.WithContext(QStringLiteral("Cannot read the format catalogue \"%1\"").arg(Path));
    }
    FFormats.clear();
    const int count = FDocument->Root().Items().Count();
    FFormats.reserve(count);
    for (int i = 0; i < count; ++i)
        FFormats.push_back(ProfileText(i, "format"));
}

QString CatalogueProblem(const TCommandManager& Catalogue)
{
    const QString path = ProgramFolder() + QStringLiteral("command");
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("The format catalogue \"%1\" is missing: no item can be converted.").arg(path);
    if (file.isDir())
        return QStringLiteral("The format catalogue \"%1\" is a folder, not a file: no item can be converted.").arg(path);
    if (Catalogue.Formats().isEmpty())
        return QStringLiteral("The format catalogue \"%1\" holds no formats: no item can be converted.").arg(path);
    return {};
}

QString TCommandManager::GetParams(int Index) const
{
    return ProfileText(Index, "params");
}

QString TCommandManager::GetExt(int Index) const
{
    return ProfileText(Index, "ext");
}

QString TCommandManager::ProfileText(int index, std::string_view name) const
{
    const TJclSimpleXMLElem* text = FDocument->Root().Items().Item(index).Items().ItemNamed(name);
    return text ? AnsiToWide(text->Value()) : QString();
}
