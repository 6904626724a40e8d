#include "core/recoveryfiles.h"

#include "core/paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
const QLatin1String QueuePrefix("queue-");
const QLatin1String QueueSuffix(".zfl");
const QLatin1String LockSuffix(".lock");

QString LockNameOf(const QString& queueFile)
{
    return queueFile.left(queueFile.size() - QueueSuffix.size()) + LockSuffix;
}

// The lock file opened and locked without waiting; HeldElsewhere when
// another program holds it; NoLock (errno set) when the folder takes no lock
// file (read-only): no program can have written a queue there since.
constexpr int HeldElsewhere = -1;
constexpr int NoLock = -2;

int TryLock(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock that is there can be taken through a descriptor for reading.
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        const int error = errno;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            errno = error; // why the folder takes no lock
    }
    if (fd < 0)
        return NoLock;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return HeldElsewhere;
    }
    return fd;
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QString RecoveryFolder()
{
    return XdgProgramFolder("XDG_STATE_HOME", ".local/state");
}

TLeftQueue::TLeftQueue(QString FileName, int LockFd)
    : FFileName(std::move(FileName))
    , FLockFd(LockFd)
{
}

TLeftQueue::~TLeftQueue()
{
    // The lock goes with a queue that was handled; one still there stays
    // for the next start.
    if (!QFileInfo::exists(FFileName))
        QFile::remove(LockNameOf(FFileName));
    if (FLockFd >= 0)
        ::close(FLockFd);
}

bool TLeftQueue::Remove()
{
    return QFile::remove(FFileName);
}

QString TLeftQueue::SetAside(const QString& Suffix)
{
    QString aside = FFileName + Suffix;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = FFileName + Suffix + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(FFileName, aside))
        return FFileName;
    // Its days are counted from now, not from the queue's last write.
    ::utimes(QFile::encodeName(aside).constData(), nullptr);
    return aside;
}

TRecoveryFiles::TRecoveryFiles(const QString& Folder)
    : FFolder(Folder)
{
    if (!QDir().mkpath(FFolder)) {
        FProblem = QStringLiteral("the folder %1 cannot be made").arg(FFolder);
        return;
    }
    QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RemoveOldSetAside();
    // The time tells this program from an earlier one that had the same
    // process number.
    FFileName = FFolder + QueuePrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QueueSuffix;
    FLockName = LockNameOf(FFileName);
    FLockFd = TryLock(FLockName);
    if (FLockFd < 0)
        FProblem = QStringLiteral("the folder %1 cannot be written: %2").arg(FFolder, ErrorText(errno));
}

TRecoveryFiles::~TRecoveryFiles()
{
    QFile::remove(FFileName);
    if (FLockFd >= 0) {
        QFile::remove(FLockName);
        ::close(FLockFd);
    }
}

void TRecoveryFiles::RemoveOldSetAside() const
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-SetAsideDays);
    const QFileInfoList files = QDir(FFolder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        const QString base = file.fileName();
        if (base.startsWith(QueuePrefix) && !base.endsWith(QueueSuffix) && !base.endsWith(LockSuffix)
            && file.lastModified().toUTC() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

std::vector<std::unique_ptr<TLeftQueue>> TRecoveryFiles::ClaimLeftQueues() const
{
    // Names are matched here rather than by a name filter, which would
    // compile a regular expression at every start for one pattern.
    const QFileInfoList files = QDir(FFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    std::vector<std::unique_ptr<TLeftQueue>> left;
    for (const QFileInfo& file : files) {
        const QString base = file.fileName();
        if (!base.startsWith(QueuePrefix) || !base.endsWith(QueueSuffix) || base.size() < QueuePrefix.size() + QueueSuffix.size())
            continue;
        const QString name = file.absoluteFilePath();
        if (name == FFileName)
            continue;
        const int fd = TryLock(LockNameOf(name));
        if (fd == HeldElsewhere)
            continue; // its program runs
        // Another program may have handled it in the meantime.
        if (!QFileInfo::exists(name)) {
            QFile::remove(LockNameOf(name));
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        left.push_back(std::make_unique<TLeftQueue>(name, fd));
    }
    return left;
}
