#pragma once

// The catalogue of output profiles (TCommandManager).

#include "core/SimpleXML.h"
#include "core/profileoptions.h"
#include "core/tobject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

// A profile the user made on the option page: a shipped profile (Base) with
// the user's settings, kept in a file of the user's own.
struct TUserProfile
{
    int Number = 0;
    QString Format;
    QString Params;
    QString Ext;
    int Base = -1;
    TProfileSettings Settings;
};

// The file of the user's own profiles: $XDG_CONFIG_HOME/clipmill/profiles.xml.
QString UserProfilesFile();

// The catalogue of output profiles, read once from the file "command" beside
// the program, and the user's own profiles after it. A shipped profile is a
// child of the document's root; its position is the number that items and
// list files store. A user profile keeps a number of its own from
// FirstUserNumber up, never given twice, so that a list naming it still
// names it when the shipped catalogue grows or another one is deleted.
class TCommandManager : public TObject
{
public:
    // Reads ProgramFolder() + "command". A file the XML reader rejects
    // raises its error here, the message naming the file.
    TCommandManager();
    ~TCommandManager() override;

    // Leaves the catalogue empty when no such file exists.
    void LoadProfiles(const QString& Path);

    static constexpr int FirstUserNumber = 1000;
    // Far below the largest number a list can hold, so that counting on
    // from a file's numbers never runs past it.
    static constexpr int LastUserNumber = 999999999;

    // Display names in the order the drop-downs show them: the shipped
    // profiles, then the user's. The catalogue's text is read from its bytes
    // here, once, so that no caller converts it again.
    const QStringList& Formats() const { return FFormats; }
    // The number of the profile shown at Position, and back (-1 for a
    // number no profile has).
    int NumberAt(int Position) const;
    int PositionOf(int Number) const;
    bool Knows(int Number) const { return PositionOf(Number) >= 0; }
    int ShippedCount() const { return FShipped; }
    // The display name, the encoder arguments and the output extension
    // (without the dot) of profile Number. A number no profile has raises
    // EListError::OutOfBounds, so a caller can fail that item alone.
    QString FormatOf(int Number) const;
    QString GetParams(int Number) const;
    QString GetExt(int Number) const;

    // Why an item of format Number cannot be converted: no such profile,
    // named by the file it would be in.
    QString UnknownFormat(int Number) const;

    // Reads the user's profiles from Path in place of those read before; a
    // missing file holds none. Returns what could not be read, one line
    // each: a profile without a name, number or parameters, or whose
    // parameters the encoder must not be given, is left out.
    QStringList LoadUserProfiles(const QString& Path);
    // Writes the user's profiles to Path whole or not at all; the reason
    // when it cannot.
    QString SaveUserProfiles(const QString& Path) const;
    const std::vector<TUserProfile>& UserProfiles() const { return FUser; }
    const TUserProfile* UserProfile(int Number) const;
    // Adds Profile with the next number, which it returns; -1 when every
    // number up to LastUserNumber has been given.
    int AddUserProfile(TUserProfile Profile);
    // Replaces the user profile of Profile.Number; false when there is none.
    bool ReplaceUserProfile(const TUserProfile& Profile);
    bool DeleteUserProfile(int Number);

private:
    QString ProfileText(int index, std::string_view name) const;
    void ListFormats();

    std::unique_ptr<TJclSimpleXML> FDocument;
    QStringList FFormats;
    int FShipped = 0;
    std::vector<TUserProfile> FUser;
    QString FUserPath;
    // The number the next user profile gets: above every number ever given.
    int FNextNumber = FirstUserNumber;
};

extern TCommandManager* GCommandManager;

// Why no item can be converted with the catalogue beside the program: its
// file is missing or a folder, or it holds no format; empty when it is usable.
QString CatalogueProblem(const TCommandManager& Catalogue);
