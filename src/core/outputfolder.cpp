#include "core/outputfolder.h"

#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString VideosFolder()
{
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString videos = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    // user-dirs.dirs turns a folder off by naming the home folder itself;
    // a relative name is not valid there.
    if (videos.isEmpty() || QDir::isRelativePath(videos) || videos == home)
        return home + QStringLiteral("/Videos");
    return videos;
}

QString DefaultOutputFolder()
{
    const QString beside = ProgramFolder() + QStringLiteral("convert/");
    if (QFileInfo(beside).isDir() && ::access(QFile::encodeName(beside).constData(), W_OK | X_OK) == 0)
        return beside;
    const QString folder = VideosFolder() + QStringLiteral("/Clipmill/");
    // Should it fail, the encoder names the folder it cannot write to.
    QDir().mkpath(folder);
    return folder;
}
