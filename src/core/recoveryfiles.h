#pragma once

// The files of the queue kept for recovery, and their folder.

#include "core/tobject.h"

#include <QString>

#include <memory>
#include <vector>

// The folder where a running window program keeps its queue in case it ends
// without saying so: $XDG_STATE_HOME/clipmill/, or ~/.local/state/clipmill/
// when that is not set to an absolute path. Ends with "/".
QString RecoveryFolder();

// A queue file that a program left behind when it ended without removing it
// (killed, crashed, the session ended). Held while this object lives, so that
// a second program starting at the same time does not take it too (but in a
// read-only folder, which takes no lock and where no program writes).
class TLeftQueue
{
public:
    TLeftQueue(QString FileName, int LockFd);
    ~TLeftQueue();
    TLeftQueue(const TLeftQueue&) = delete;
    TLeftQueue& operator=(const TLeftQueue&) = delete;

    const QString& FileName() const { return FFileName; }
    // Deletes the file; false when it cannot go (a read-only folder).
    bool Remove();
    // Renames the file to its name followed by Suffix (".damaged" for a file
    // that cannot be read, ".declined" for a queue the user gave up), so that
    // it is no longer taken for a queue to restore but stays for a while (see
    // TRecoveryFiles). Returns the new name (the old one when renaming failed).
    QString SetAside(const QString& Suffix);

private:
    QString FFileName;
    int FLockFd;
};

// The queue file of this program: "queue-<pid>-<time>.zfl" in Folder, with a
// lock beside it that the system releases however the program ends, which
// tells the queue of a running program from one left behind.
class TRecoveryFiles : public TObject
{
public:
    // Makes the folder when missing (for this user only), and removes the
    // files set aside there more than SetAsideDays ago.
    explicit TRecoveryFiles(const QString& Folder);

    static constexpr int SetAsideDays = 30;
    // Removes the queue file and its lock: the program ends in order.
    ~TRecoveryFiles() override;

    const QString& FileName() const { return FFileName; }
    // The folder, ending with "/".
    const QString& Folder() const { return FFolder; }
    // Whether this program holds its lock, without which a queue file would
    // look left behind to every other program: none is written then.
    bool Usable() const { return FLockFd >= 0; }
    // Why it is not usable, in words; empty when it is.
    const QString& Problem() const { return FProblem; }

    // The queue files of programs that no longer run, oldest first.
    std::vector<std::unique_ptr<TLeftQueue>> ClaimLeftQueues() const;

private:
    void RemoveOldSetAside() const;

    QString FFolder;
    QString FFileName;
    QString FLockName;
    int FLockFd = -1;
    QString FProblem;
};
