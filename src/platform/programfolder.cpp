/*
 * Gives the program's folder ending in a slash: the one set for testing, or the executable's own
 * when that is empty.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
}

QString ProgramFolder()
{
    QString folder = overrideFolder().isEmpty() ? QCoreApplication::applicationDirPath() : overrideFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void SetProgramFolderForTesting(const QString& folder)
{
    overrideFolder() = folder;
}
