#include "core/dropped.h"

#include "core/paths.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

std::vector<QString> FilterExtensions(const char* Filter)
{
    const QStringList parts = QString::fromLatin1(Filter).split(QLatin1Char('|'));
    std::vector<QString> extensions;
    if (parts.size() < 2)
        return extensions;
    for (const QString& pattern : parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 && pattern != QLatin1String("*.*"))
            extensions.push_back(pattern.mid(2).toLower());
    return extensions;
}

TDroppedPaths ExpandDroppedPaths(const QStringList& Paths, const std::vector<QString>& Extensions)
{
    const auto supported = [&](const QString& path) {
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
        if (info.isDir()) {
            std::vector<QString> found;
            QDirIterator walk(info.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString file = walk.next();
                if (undecodable(file))
                    result.Refused.push_back(file);
                else if (supported(file))
                    found.push_back(file);
            }
            std::sort(found.begin(), found.end());
            for (const QString& file : found)
                result.Files.push_back(file);
        } else if (info.exists()) {
            if (ExtractFileExt(path).compare(QLatin1String(".zfl"), Qt::CaseInsensitive) == 0)
                result.Lists.push_back(info.absoluteFilePath());
            else
                result.Files.push_back(info.absoluteFilePath());
        } else if (undecodable(path)) {
            result.Refused.push_back(path);
        }
    }
    return result;
}
