/*
 * Keeps one locked file per output being encoded and, at a later start, clears up what dead
 * programs left. Make writes the claim and holds a flock on the descriptor, Alive moves the file's
 * time on, and the destructor deletes it. The kernel drops the lock when the process dies, so
 * RemoveUnfinishedOutputs takes a record it can lock as abandoned and compares the output with the
 * identity and time stored there. Folder is joined to the names as it stands, so it must end with
 * a slash.
 */
#include "core/outputrecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QLatin1String RecordPrefix("output-");
const QLatin1String RecordSuffix(".rec");
// The encoder's last write and the record's last touch may be this far apart.
constexpr qint64 SlackSeconds = 2;
constexpr qint64 TouchIntervalMs = 1000;

// Fields: output, source, device, inode; each ends with a NUL byte.
QByteArray Encode(const TOutputClaim& Claim, const QString& Source)
{
    // A path cannot contain a NUL, so any file name survives the trip, newlines included.
    QByteArray bytes;
    for (const QByteArray& field : {QFile::encodeName(Claim.Path), QFile::encodeName(Source), QByteArray::number(quint64(Claim.Device)),
             QByteArray::number(quint64(Claim.Inode))}) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}
} // namespace

TOutputRecord::TOutputRecord(QString Name, int Fd)
    : FName(std::move(Name))
    , FFd(Fd)
{
    FLastTouch.start();
}

std::unique_ptr<TOutputRecord> TOutputRecord::Make(const QString& Folder, const TOutputClaim& Claim, const QString& Source)
{
    if (Folder.isEmpty() || Claim.Empty())
        return nullptr;
    static std::atomic<unsigned> counter{0};
    // The process id separates programs running side by side; the counter separates records made
    // within the same millisecond.
    const QString name = Folder + RecordPrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') + QString::number(++counter) + RecordSuffix;
    const QByteArray path = QFile::encodeName(name);
    // Written and locked under another name, and put in place whole: a
    // program that starts meanwhile never finds it unlocked or half written.
    const QByteArray draft = path + ".new";
    const int fd = ::open(draft.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    const QByteArray bytes = Encode(Claim, Source);
    // The lock belongs to the open file, not to its name, so it survives the rename. A short write
    // counts as a failure too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size()
        || ::rename(draft.constData(), path.constData()) != 0) {
        ::unlink(draft.constData());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TOutputRecord>(new TOutputRecord(name, fd));
}

// Unlinked before the descriptor is closed: the other way round, another program could lock the
// record in between and treat a finished output as abandoned.
TOutputRecord::~TOutputRecord()
{
    ::unlink(QFile::encodeName(FName).constData());
    ::close(FFd);
}

void TOutputRecord::Alive()
{
    // Make has just written the file, so the first touch is due only a second later.
    if (FLastTouch.elapsed() < TouchIntervalMs)
        return;
    FLastTouch.start();
    ::futimens(FFd, nullptr);
}

std::vector<TUnfinishedOutput> RemoveUnfinishedOutputs(const QString& Folder)
{
    std::vector<TUnfinishedOutput> removed;
    const QStringList names = QDir(Folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& base : names) {
        if (!base.startsWith(RecordPrefix))
            continue;
        // A draft that its program left before putting it in place.
        if (base.endsWith(RecordSuffix + QLatin1String(".new"))) {
            const QByteArray draft = QFile::encodeName(Folder + base);
            const int fd = ::open(draft.constData(), O_RDONLY | O_CLOEXEC);
            // A lock that is refused means the draft's writer is still at work, and the draft
            // stays.
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ::unlink(draft.constData());
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        if (!base.endsWith(RecordSuffix))
            continue;
        const QByteArray path = QFile::encodeName(Folder + base);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked: its program still runs that item.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        struct stat record
        {
        };
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t got; bytes.size() < 65536 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        const bool known = ::fstat(fd, &record) == 0;
        // Four fields, each ended by a NUL, split into five parts, the last one empty; a record
        // cut short gives fewer and removes no output.
        const QList<QByteArray> fields = bytes.split('\0');
        if (known && fields.size() == 5) {
            const QByteArray& output = fields[0];
            struct stat file
            {
            };
            // With the record last touched at second 100, a file changed at 102 still goes and one
            // changed at 103 stays. The unlink comes last, so only outputs really removed are
            // reported.
            if (::lstat(output.constData(), &file) == 0 && S_ISREG(file.st_mode) && quint64(file.st_dev) == fields[2].toULongLong()
                && quint64(file.st_ino) == fields[3].toULongLong() && file.st_mtim.tv_sec <= record.st_mtim.tv_sec + SlackSeconds
                && ::unlink(output.constData()) == 0)
                removed.push_back({QFile::decodeName(output), QFile::decodeName(fields[1])});
        }
        // The record has done its work, whatever became of the file.
        ::unlink(path.constData());
        ::close(fd);
    }
    return removed;
}
