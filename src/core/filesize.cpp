#include "core/filesize.h"

#include "core/exceptions.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

qint64 FileSizeOf(const QString& FileName)
{
    const QByteArray name = QFile::encodeName(FileName);
    // A symbolic link stands for its target: users link their video
    // libraries, and the link's own few bytes are no size of theirs.
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        // A link whose target is gone is still found: it has nothing to show.
        if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return 0;
        throw EOSError(error);
    }
    // A folder has no size of its own in a directory listing.
    if (S_ISDIR(info.st_mode))
        return 0;
    return qint64(info.st_size);
}
