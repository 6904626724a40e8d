/*
 * Splits and joins paths purely as text; only the XDG folder looks at the environment, and nothing
 * here touches the disk.
 */
#include "core/paths.h"

#include <QDir>

QString ExtractFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

qsizetype ExtensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "a.b/clip" the dot at 1 lies before the slash at 3, so it belongs to the folder and the
    // result is -1.
    return dot > path.lastIndexOf(QLatin1Char('/')) ? dot : -1;
}

QString ExtractFileExt(const QString& path)
{
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype dot = ExtensionStart(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

QString WithTrailingSeparator(const QString& folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        return folder + QLatin1Char('/');
    return folder;
}

QString XdgProgramFolder(const char* Variable, const char* Fallback)
{
    QString base = qEnvironmentVariable(Variable);
    // An unset variable reads as an empty string, which is not absolute either.
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(Fallback);
    return base + QLatin1String("/clipmill/");
}
