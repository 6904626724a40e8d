#pragma once

// The catalogue of output profiles (TCommandManager).

#include "core/SimpleXML.h"
#include "core/tobject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

// The catalogue of output profiles, read once from the file "command" beside
// the program. A profile is a child of the document's root; its position is
// the number that items and list files store.
class TCommandManager : public TObject
{
public:
    // Reads ProgramFolder() + "command". A file the XML reader rejects
    // raises its error here, the message naming the file.
    TCommandManager();
    ~TCommandManager() override;

    // Leaves the catalogue empty when no such file exists.
    void LoadProfiles(const QString& Path);

    // Display names; entry i belongs to profile i. The catalogue's text is
    // read from its bytes here, once, so that no caller converts it again.
    const QStringList& Formats() const { return FFormats; }
    // The encoder arguments and the output extension (without the dot) of a
    // profile. An index outside the catalogue raises
    // EListError::OutOfBounds, so a caller can fail that item alone.
    QString GetParams(int Index) const;
    QString GetExt(int Index) const;

private:
    QString ProfileText(int index, std::string_view name) const;

    std::unique_ptr<TJclSimpleXML> FDocument;
    QStringList FFormats;
};

extern TCommandManager* GCommandManager;

// Why no item can be converted with the catalogue beside the program: its
// file is missing or a folder, or it holds no format; empty when it is usable.
QString CatalogueProblem(const TCommandManager& Catalogue);
