#include "core/overwriteManager.h"

#include "core/codepage.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TOverwriteManager* GOverwriteManager = nullptr;

namespace {
// The file system takes names as the system's 8-bit strings, and counts a
// name's length in their bytes.
std::string Native(const QString& path)
{
    return WideToAnsi(path);
}

std::size_t Length(const QString& name)
{
    return Native(name).size();
}

bool Taken(const QString& path)
{
    // A dangling link counts too: writing to it would create its target.
    struct stat info
    {
    };
    return ::lstat(Native(path).c_str(), &info) == 0;
}

// The longest file name the folder of path holds, in bytes.
std::size_t NameMax(const QString& path)
{
    QString folder = path.left(path.size() - ExtractFileName(path).size());
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    const long max = ::pathconf(Native(folder).c_str(), _PC_NAME_MAX);
    return max > 0 ? std::size_t(max) : 255;
}

// Folder + stem + suffix + ext, the stem cut (between characters) so that the
// file name fits in max bytes.
QString Fitted(const QString& folder, const QString& stem, const QString& suffix, const QString& ext, std::size_t max)
{
    const std::size_t fixed = Length(suffix) + Length(ext);
    std::size_t room = max > fixed ? max - fixed : 0;
    qsizetype keep = 0;
    while (keep < stem.size()) {
        const qsizetype width = stem[keep].isHighSurrogate() && keep + 1 < stem.size() ? 2 : 1;
        const std::size_t bytes = Length(stem.mid(keep, width));
        if (bytes > room)
            break;
        room -= bytes;
        keep += width;
    }
    return folder + stem.left(keep) + suffix + ext;
}

QString Key(const QString& name)
{
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    const QFileInfo info(path);
    // The folder by its canonical path, so that two ways to one folder meet.
    const QString folder = info.dir().canonicalPath();
    return folder.isEmpty() ? path : folder + QLatin1Char('/') + info.fileName();
}

QString ErrorText(const QString& name, int error)
{
    return name + QStringLiteral(": ") + AnsiToWide(std::strerror(error));
}
} // namespace

bool TOutputClaim::Holds() const
{
    struct stat info
    {
    };
    return !Path.isEmpty() && ::lstat(Native(Path).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == Device
        && info.st_ino == Inode;
}

void TOutputClaim::RemoveFile()
{
    if (Holds())
        ::unlink(Native(Path).c_str());
    *this = TOutputClaim{};
}

QString TOverwriteManager::UniqueName(const QString& Name) const
{
    QString result = Name;
    const QString file = ExtractFileName(Name);
    const QString ext = ExtractFileExt(file);
    const QString folder = Name.left(Name.size() - file.size());
    const QString stem = file.left(file.size() - ext.size());
    const std::size_t max = NameMax(Name);
    if (Length(file) > max)
        result = Fitted(folder, stem, {}, ext, max);
    int counter = 2;
    while (Reserved(result) || Taken(result)) {
        if (counter == 2 && Length(ExtractFileName(result)) + 2 <= max)
            result = ChangeFileExt(result, QStringLiteral("_2") + ext);
        else
            result = Fitted(folder, stem, QStringLiteral("_%1").arg(++counter), ext, max);
    }
    return result;
}

TOutputClaim TOverwriteManager::Claim(const QString& Name, QString& Error)
{
    QString name = Name;
    // Another program may take each name we pick; a bound keeps a folder that
    // refuses in some unforeseen way from holding us forever.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        name = UniqueName(name);
        const int fd = ::open(Native(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Error = ErrorText(name, errno);
            return {};
        }
        struct stat info
        {
        };
        // Without its identity the claim could never be told from another
        // file later, so it is given up at once.
        const bool known = ::fstat(fd, &info) == 0;
        const int error = errno;
        ::close(fd);
        if (!known) {
            ::unlink(Native(name).c_str());
            Error = ErrorText(name, error);
            return {};
        }
        Reserve(name);
        return {name, info.st_dev, info.st_ino};
    }
    Error = name + QStringLiteral(": no free name");
    return {};
}

void TOverwriteManager::Reserve(const QString& Name)
{
    FReserved.insert(Key(Name));
}

void TOverwriteManager::Release(const QString& Name)
{
    FReserved.erase(Key(Name));
}

bool TOverwriteManager::Reserved(const QString& Name) const
{
    return !FReserved.empty() && FReserved.contains(Key(Name));
}
