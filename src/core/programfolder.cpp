/*
 * Gives the application's own directory with a trailing separator, unless a non-empty override is
 * set, which then takes its place.
 */
#include "core/programfolder.h"

#include "core/paths.h"

#include <QCoreApplication>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    return WithTrailingSeparator(overrideFolder().isEmpty() ? QCoreApplication::applicationDirPath() : overrideFolder());
}

void SetProgramFolderForTesting(const QString& folder)
{
    overrideFolder() = folder;
}
