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
bool Taken(const std::string& path)
{
    // A dangling link counts too: writing to it would create its target.
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// The longest file name the folder of path holds, in bytes.
std::size_t NameMax(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? std::size_t(max) : 255;
}

// Stem + suffix + ext, the stem cut (at a character's start) so that the
// file name fits in max bytes.
std::string Fitted(std::string_view folder, std::string_view stem, const std::string& suffix, std::string_view ext, std::size_t max)
{
    const std::size_t room = max > suffix.size() + ext.size() ? max - suffix.size() - ext.size() : 0;
    std::size_t keep = std::min(stem.size(), room);
    while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
        --keep;
    std::string name(folder);
    name.append(stem.substr(0, keep)).append(suffix).append(ext);
    return name;
}

std::string Key(const std::string& name)
{
    const QString path = QDir::cleanPath(QFileInfo(AnsiToWide(name)).absoluteFilePath());
    const QFileInfo info(path);
    // The folder by its canonical path, so that two ways to one folder meet.
    const QString folder = info.dir().canonicalPath();
    return WideToAnsi(folder.isEmpty() ? path : folder + QLatin1Char('/') + info.fileName());
}
} // namespace

bool TOutputClaim::Holds() const
{
    struct stat info
    {
    };
    return !Path.empty() && ::lstat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == Device && info.st_ino == Inode;
}

void TOutputClaim::RemoveFile()
{
    if (Holds())
        ::unlink(Path.c_str());
    *this = TOutputClaim{};
}

std::string TOverwriteManager::UniqueName(const std::string& Name) const
{
    std::string result = Name;
    const std::string_view file = ExtractFileName(Name);
    const std::string_view ext = ExtractFileExt(file);
    const std::string_view folder(Name.data(), Name.size() - file.size());
    const std::string_view stem = file.substr(0, file.size() - ext.size());
    const std::size_t max = NameMax(Name);
    if (file.size() > max)
        result = Fitted(folder, stem, {}, ext, max);
    int counter = 2;
    while (Reserved(result) || Taken(result)) {
        if (counter == 2 && ExtractFileName(result).size() + 2 <= max)
            result = ChangeFileExt(result, "_2" + std::string(ext));
        else
            result = Fitted(folder, stem, "_" + std::to_string(++counter), ext, max);
    }
    return result;
}

TOutputClaim TOverwriteManager::Claim(const std::string& Name, std::string& Error)
{
    std::string name = Name;
    // Another program may take each name we pick; a bound keeps a folder that
    // refuses in some unforeseen way from holding us forever.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        name = UniqueName(name);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Error = name + ": " + std::strerror(errno);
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
            ::unlink(name.c_str());
            Error = name + ": " + std::strerror(error);
            return {};
        }
        Reserve(name);
        return {name, info.st_dev, info.st_ino};
    }
    Error = name + ": no free name";
    return {};
}

void TOverwriteManager::Reserve(const std::string& Name)
{
    FReserved.insert(Key(Name));
}

void TOverwriteManager::Release(const std::string& Name)
{
    FReserved.erase(Key(Name));
}

bool TOverwriteManager::Reserved(const std::string& Name) const
{
    return !FReserved.empty() && FReserved.contains(Key(Name));
}
