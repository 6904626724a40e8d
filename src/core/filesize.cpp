#include "core/filesize.h"

#include "core/exceptions.h"

#include <cerrno>
#include <sys/stat.h>

qint64 FileSizeOf(const std::string& FileName)
{
    // The entry itself, as a directory listing shows it: a symbolic link
    // has its own size, and one whose target is gone is found all the same.
    struct stat info
    {
    };
    if (::lstat(FileName.c_str(), &info) != 0)
        throw EOSError(errno);
    // A folder has no size of its own in a directory listing.
    if (S_ISDIR(info.st_mode))
        return 0;
    return qint64(info.st_size);
}
