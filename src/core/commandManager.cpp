/*
 * Keeps the list of output formats: the shipped ones from the catalogue file, followed by the
 * user's own profiles. A format has a position in that joined list and a number that callers
 * store; for shipped formats the two are equal, while a user profile carries its number with it.
 * FFormats mirrors both sources, so whatever changes FUser or FShipped must call ListFormats
 * before positions are used again. FNextNumber only rises between loads, which keeps the number of
 * a deleted profile from being given to a new one.
 */
#include "core/commandManager.h"

#include "core/DosCommand.h"
#include "core/codepage.h"
#include "core/exceptions.h"
#include "core/paths.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

TCommandManager* GCommandManager = nullptr;

TCommandManager::TCommandManager()
    : FDocument(std::make_unique<TJclSimpleXML>())
{
    LoadProfiles(ProgramFolder() + QStringLiteral("command"));
}

TCommandManager::~TCommandManager() = default;

// A missing catalogue is no error here and leaves the list without shipped formats;
// CatalogueProblem words that for the user. One that cannot be parsed throws, and so also ends the
// constructor.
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
    // A shipped format's number is its index among the root's items, so reordering the catalogue
    // changes what stored numbers mean.
    FShipped = FDocument->Root().Items().Count();
    ListFormats();
}

// The order, shipped first and then FUser, is what NumberAt and PositionOf calculate with.
void TCommandManager::ListFormats()
{
    FFormats.clear();
    FFormats.reserve(FShipped + int(FUser.size()));
    for (int i = 0; i < FShipped; ++i)
        FFormats.push_back(ProfileText(i, "format"));
    for (const TUserProfile& profile : FUser)
        FFormats.push_back(profile.Format);
}

int TCommandManager::NumberAt(int Position) const
{
    if (Position < 0 || Position >= FFormats.size())
        return -1;
    // With 40 shipped formats, position 12 is number 12, and position 41 is the number held by
    // FUser[1].
    return Position < FShipped ? Position : FUser[Position - FShipped].Number;
}

// The reverse of NumberAt, with -1 for an unknown number. User numbers may have gaps after
// deletions, so they are searched for, not calculated.
int TCommandManager::PositionOf(int Number) const
{
    if (Number >= 0 && Number < FShipped)
        return Number;
    const auto found = std::find_if(FUser.begin(), FUser.end(), [&](const TUserProfile& p) { return p.Number == Number; });
    return found == FUser.end() ? -1 : FShipped + int(found - FUser.begin());
}

const TUserProfile* TCommandManager::UserProfile(int Number) const
{
    const int position = PositionOf(Number);
    // Shipped formats and the -1 of an unknown number both lie below FShipped and give null. The
    // pointer leads into FUser, so do not keep it across a load, an addition or a deletion.
    return position >= FShipped ? &FUser[position - FShipped] : nullptr;
}

QString TCommandManager::FormatOf(int Number) const
{
    const int position = PositionOf(Number);
    if (position < 0)
        throw EListError::OutOfBounds(Number);
    return FFormats[position];
}

// Returns an empty text when there is nothing to report. The path must stay the one the
// constructor loads, or the message would speak of another file.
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

QString TCommandManager::GetParams(int Number) const
{
    // Numbers below FirstUserNumber skip the search and go straight to the catalogue, where the
    // number is the index.
    if (const TUserProfile* user = Number >= FirstUserNumber ? UserProfile(Number) : nullptr)
        return user->Params;
    return ProfileText(Number, "params");
}

QString TCommandManager::GetExt(int Number) const
{
    if (const TUserProfile* user = Number >= FirstUserNumber ? UserProfile(Number) : nullptr)
        return user->Ext;
    return ProfileText(Number, "ext");
}

QString UserProfilesFile()
{
    return XdgProgramFolder("XDG_CONFIG_HOME", ".config") + QLatin1String("profiles.xml");
}

namespace {

QString Text(const TJclSimpleXMLElem& Profile, std::string_view Name)
{
    const TJclSimpleXMLElem* text = Profile.Items().ItemNamed(Name);
    return text ? AnsiToWide(text->Value()) : QString();
}

// Ok tells a number that was really given from one replaced by Default: a missing, empty or
// non-numeric child gives Default and sets Ok to false.
int Number(const TJclSimpleXMLElem& Profile, std::string_view Name, int Default, bool* Ok = nullptr)
{
    bool ok = false;
    const int value = Text(Profile, Name).trimmed().toInt(&ok);
    if (Ok)
        *Ok = ok;
    return ok ? value : Default;
}

void AddText(TJclSimpleXMLElem& Parent, std::string_view Name, const QString& Value)
{
    Parent.Items().Add(Name, WideToAnsi(Value));
}

// An extension that names a file beside the item's own name, nothing else.
bool PlainExtension(const QString& Ext)
{
    // Neither dot nor slash is allowed, so "mp4" passes while "tar.gz" and "../x" do not.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_+-]{1,16}$"));
    return form.match(Ext).hasMatch();
}

} // namespace

QString TCommandManager::UnknownFormat(int Number) const
{
    // Until LoadUserProfiles has set a path there is no profile file to name, so the catalogue is
    // named even for a user number.
    if (Number >= FirstUserNumber && !FUserPath.isEmpty())
        return QStringLiteral("no format %1 among the profiles of %2").arg(QString::number(Number), FUserPath);
    return QStringLiteral("no format %1 in the format catalogue %2command").arg(QString::number(Number), ProgramFolder());
}

// Replaces all user profiles with those of the file. Problems are collected and returned instead
// of thrown, so one bad profile does not cost the others; a missing file is no problem and leaves
// the list empty.
QStringList TCommandManager::LoadUserProfiles(const QString& Path)
{
    FUserPath = Path;
    FUser.clear();
    FNextNumber = FirstUserNumber;
    QStringList problems;
    const QFileInfo file(Path);
    if (file.exists()) {
        TJclSimpleXML document;
        try {
            document.LoadFromFile(Path);
        } catch (const EJclSimpleXMLError& error) {
            problems << error.WithContext(QStringLiteral("Cannot read the profiles \"%1\"").arg(Path)).Message();
        } catch (const Exception& error) {
            problems << error.Message();
        }
        for (const TJclSimpleXMLElem* child : document.Root().Items()) {
            if (!child->IsElement())
                continue;
            if (child->Name() == "next") {
                const int next = AnsiToWide(child->Value()).trimmed().toInt();
                // The stored value can raise the next number but not lower it, and text that is no
                // number reads as 0 and changes nothing. LastUserNumber + 1 is the value that
                // means all numbers are used up.
                FNextNumber = std::clamp(next, FNextNumber, LastUserNumber + 1);
                continue;
            }
            TUserProfile profile;
            bool numbered = false;
            profile.Number = Number(*child, "number", 0, &numbered);
            profile.Format = Text(*child, "format").trimmed();
            profile.Params = Text(*child, "params");
            profile.Ext = Text(*child, "ext").trimmed();
            profile.Base = Number(*child, "base", -1);
            // Quality and speed are brought into their range without a message: a quality of 7
            // becomes 2.
            profile.Settings.Quality = std::clamp(Number(*child, "quality", 0), -2, 2);
            profile.Settings.Lines = Number(*child, "lines", 0);
            profile.Settings.FrameRate = Number(*child, "framerate", 0);
            profile.Settings.AudioKbps = Number(*child, "audio", 0);
            profile.Settings.Speed = std::clamp(Number(*child, "speed", 0), -1, 1);
            profile.Settings.Extra = Text(*child, "extra");
            const QString name = profile.Format.isEmpty() ? QStringLiteral("(no name)") : profile.Format;
            QString why;
            // Only the first reason found is reported. The range is tested before the search for
            // duplicates, and of two profiles with one number the earlier in the file is kept.
            if (!numbered || profile.Number < FirstUserNumber || profile.Number > LastUserNumber)
                why = QStringLiteral("it has no number from %1 to %2").arg(FirstUserNumber).arg(LastUserNumber);
            else if (UserProfile(profile.Number))
                why = QStringLiteral("its number %1 is taken by another profile").arg(profile.Number);
            else if (profile.Format.isEmpty())
                why = QStringLiteral("it has no name");
            else if (!PlainExtension(profile.Ext))
                why = QStringLiteral("its extension \"%1\" is not a plain file extension").arg(profile.Ext);
            else if (profile.Params.trimmed().isEmpty())
                why = QStringLiteral("it has no encoder options");
            else if (const QString refused = RefusedWord(SplitWords(profile.Params)); !refused.isEmpty())
                why = refused;
            if (!why.isEmpty()) {
                // All three texts go into one arg call, so a "%2" inside a profile's name is not
                // taken for a placeholder.
                problems << QStringLiteral("The profile \"%1\" in \"%2\" is left out: %3.").arg(name, Path, why);
                // Its number stays given, so a new profile never takes it.
                if (numbered && profile.Number >= FirstUserNumber && profile.Number <= LastUserNumber)
                    FNextNumber = std::max(FNextNumber, profile.Number + 1);
                continue;
            }
            FNextNumber = std::max(FNextNumber, profile.Number + 1);
            FUser.push_back(std::move(profile));
        }
    }
    // Needed even when the file is missing, because FUser was emptied above and FFormats may still
    // list the old profiles.
    ListFormats();
    return problems;
}

// Returns an empty text on success and otherwise the reason. The element names must match those
// LoadUserProfiles looks for.
QString TCommandManager::SaveUserProfiles(const QString& Path) const
{
    TJclSimpleXML document;
    document.Prolog().SetEncoding("UTF-8");
    document.Prolog().Items().AddNode(TXmlNodeKind::Comment,
        " The user's own output formats. A list file names one by its number, which stays the profile's: "
        "do not change a number, and give a new profile one from <next> up. ");
    TJclSimpleXMLElem& root = document.Root();
    root.SetName("profiles");
    for (const TUserProfile& profile : FUser) {
        TJclSimpleXMLElem& node = root.Items().Add("profile");
        AddText(node, "format", profile.Format);
        AddText(node, "params", profile.Params);
        AddText(node, "ext", profile.Ext);
        AddText(node, "number", QString::number(profile.Number));
        AddText(node, "base", QString::number(profile.Base));
        AddText(node, "quality", QString::number(profile.Settings.Quality));
        AddText(node, "lines", QString::number(profile.Settings.Lines));
        AddText(node, "framerate", QString::number(profile.Settings.FrameRate));
        AddText(node, "audio", QString::number(profile.Settings.AudioKbps));
        AddText(node, "speed", QString::number(profile.Settings.Speed));
        AddText(node, "extra", profile.Settings.Extra);
    }
    // Without this, deleting the profile with the highest number and loading again would hand that
    // number to the next new profile.
    AddText(root, "next", QString::number(FNextNumber));

    const QString folder = QFileInfo(Path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder \"%1\" cannot be made").arg(folder);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves the earlier profiles as they were.
    QSaveFile file(Path);
    const std::string bytes = document.SaveToString();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        return QStringLiteral("\"%1\" cannot be written: %2").arg(Path, file.errorString());
    return {};
}

// Any number already in Profile is overwritten. Returns the new number, or -1 once the range is
// used up.
int TCommandManager::AddUserProfile(TUserProfile Profile)
{
    if (FNextNumber > LastUserNumber)
        return -1;
    Profile.Number = FNextNumber++;
    FUser.push_back(std::move(Profile));
    ListFormats();
    // Profile was moved from, so the number is read from the stored copy; ListFormats does not
    // reorder FUser.
    return FUser.back().Number;
}

// The number picks the entry and stays the same, so the profile keeps its position; false means no
// user profile has it.
bool TCommandManager::ReplaceUserProfile(const TUserProfile& Profile)
{
    const auto found = std::find_if(FUser.begin(), FUser.end(), [&](const TUserProfile& p) { return p.Number == Profile.Number; });
    if (found == FUser.end())
        return false;
    *found = Profile;
    ListFormats();
    return true;
}

bool TCommandManager::DeleteUserProfile(int Number)
{
    const auto found = std::find_if(FUser.begin(), FUser.end(), [&](const TUserProfile& p) { return p.Number == Number; });
    if (found == FUser.end())
        return false;
    // Later profiles move up one position but keep their numbers, so positions held by a caller
    // must be looked up again. FNextNumber stays as it is.
    FUser.erase(found);
    ListFormats();
    return true;
}

// Reads the shipped catalogue only, by index and not by user number. A format without the named
// child gives an empty text, just as an empty child does.
QString TCommandManager::ProfileText(int index, std::string_view name) const
{
    const TJclSimpleXMLElem* text = FDocument->Root().Items().Item(index).Items().ItemNamed(name);
    return text ? AnsiToWide(text->Value()) : QString();
}
