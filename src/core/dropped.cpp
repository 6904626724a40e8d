/*
 * Classifies each path by what the disk holds under it: a folder is walked and filtered by
 * extension, while a file named directly skips that filter. WalkFolder works on raw bytes to
 * notice names that QString cannot carry, and hands results back through a callback and a Refused
 * list shared by all folders. Extensions must be in lower case, as FilterExtensions returns them,
 * because only the file's side is lowered when they are compared.
 */
#include "core/dropped.h"

#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

std::vector<QString> FilterExtensions(const char* Filter)
{
    // The filter alternates labels and pattern lists, so the first pattern list is part 1; a text
    // without "|" has none.
    const QStringList parts = QString::fromLatin1(Filter).split(QLatin1Char('|'));
    std::vector<QString> extensions;
    if (parts.size() < 2)
        return extensions;
    // A bare "*." and "*.*" add nothing, so a catch-all pattern does not widen the list.
    for (const QString& pattern : parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 && pattern != QLatin1String("*.*"))
            extensions.push_back(pattern.mid(2).toLower());
    return extensions;
}

namespace {
// Every file below Folder, links to folders not followed; a name whose bytes
// are not valid text goes to Refused (a folder's with all below it), which a
// walk of the toolkit's would pass over without a word.
void WalkFolder(const QByteArray& Folder, const std::function<void(const QString&)>& Found, std::vector<QString>& Refused)
{
    DIR* dir = ::opendir(Folder.constData());
    if (!dir)
        return;
    // Subfolders are entered only after closedir, so one directory handle is open at a time
    // however deep the tree is.
    std::vector<QByteArray> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = Folder + '/' + entry->d_name;
        const QString decoded = QFile::decodeName(path);
        // A name that does not encode back to the same bytes could not be opened through its
        // QString. Skipping it here also keeps a folder of that name from being entered.
        if (QFile::encodeName(decoded) != path) {
            Refused.push_back(decoded);
            continue;
        }
        struct stat info
        {
        };
        if (::lstat(path.constData(), &info) != 0)
            continue;
        // lstat describes the link itself, so a link to a folder is not queued here, which keeps
        // link cycles out of the walk. For other links stat refills info from the target, and a
        // dangling one is dropped.
        if (S_ISDIR(info.st_mode))
            folders.push_back(path);
        else if (!S_ISLNK(info.st_mode) || (::stat(path.constData(), &info) == 0 && !S_ISDIR(info.st_mode)))
            Found(decoded);
    }
    ::closedir(dir);
    for (const QByteArray& folder : folders)
        WalkFolder(folder, Found, Refused);
}
} // namespace

TDroppedPaths ExpandDroppedPaths(const QStringList& Paths, const std::vector<QString>& Extensions)
{
    const auto supported = [&](const QString& path) {
        // mid(1) drops the dot, so ".AVI" is compared as "avi".
        const QString ext = ExtractFileExt(path).mid(1).toLower();
        return !ext.isEmpty() && std::find(Extensions.begin(), Extensions.end(), ext) != Extensions.end();
    };
    // A name whose bytes are not valid UTF-8 arrives with replacement
    // characters and then names nothing on the disk.
    const auto undecodable = [](const QString& path) {
        return path.contains(QChar::ReplacementCharacter) && !QFileInfo(path).isSymLink() && !QFileInfo::exists(path);
    };
    TDroppedPaths result;
    for (const QString& path : Paths) {
        const QFileInfo info(path);
        // isDir() follows links, so a linked folder given by name is walked, unlike one met inside
        // a walk.
        if (info.isDir()) {
            std::vector<QString> found;
            WalkFolder(
                QFile::encodeName(QDir::cleanPath(info.absoluteFilePath())),
                [&](const QString& file) {
                    if (supported(file))
                        found.push_back(file);
                },
                result.Refused);
            // readdir promises no order; sorting per folder keeps the order in which the paths
            // were given.
            std::sort(found.begin(), found.end());
            for (const QString& file : found)
                result.Files.push_back(file);
        } else if (info.exists()) {
            // The size is tested before the extension, so an empty ".zfl" goes to Empty, not
            // Lists.
            if (info.isFile() && info.size() == 0)
                result.Empty.push_back(info.absoluteFilePath());
            else if (ExtractFileExt(path).compare(QLatin1String(".zfl"), Qt::CaseInsensitive) == 0)
                result.Lists.push_back(info.absoluteFilePath());
            else
                result.Files.push_back(info.absoluteFilePath());
        } else if (undecodable(path)) {
            result.Refused.push_back(path);
        } else {
            result.Missing.push_back(info.absoluteFilePath());
        }
    }
    return result;
}
