#include "core/filesize.h"

#include "core/exceptions.h"

#include <cerrno>
#include <sys/stat.h>

qint64 FileSizeOf(const std::string& FileName)
{
    struct stat info
    {
    };
    if (::stat(FileName.c_str(), &info) != 0)
        throw EOSError(errno);
    // A folder has no size of its own in a directory listing.
    if (S_ISDIR(info.st_mode))
        return 0;
    return qint64(info.st_size);
}
