#pragma once

// The queue kept in a file while the window program runs, and offered back after a crash.

#include "core/recoveryfiles.h"
#include "core/tobject.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>
#include <thread>

class QObject;
class QWidget;
class TVirtualStringTree;

// Keeps the queue of the window in a file of its own while the program runs,
// so that a program that is killed or crashes loses none of the user's
// choices and conversions; the next start offers them back.
class TQueueRecovery : public TObject
{
public:
    TQueueRecovery(TVirtualStringTree* Tree, const QString& Folder);
    // The program ends in order: the file goes.
    ~TQueueRecovery() override;

    // The queue changed (items, their settings or states). It is written
    // shortly after, at most once a second however often it changes, on a
    // thread of its own: the window pays only for a copy of the records.
    // Nothing is done where the folder cannot hold this program's files.
    void Changed();

    // For each queue that a program left behind when it ended, asks whether
    // to restore its items (with their states): Yes restores them, No sets
    // the file aside, and a question not answered keeps it for the next
    // start. One that cannot be read is reported and set aside. Owner owns
    // the boxes. Returns the number of items restored.
    int RestoreLeftQueues(QWidget* Owner);

    const QString& FileName() const { return FFiles.FileName(); }
    // Writes finished so far.
    int Writes() const { return FWrites; }
    // Writes what changed now and waits until it is on disk.
    void WriteNow();

private:
    void Schedule();
    void StartWrite();
    void Join();
    // A write failed: tells the user, once, and what is kept instead.
    void WriteFailed(const QString& Reason);
    // Tells the user, once per start, that the queue cannot be kept.
    void TellProblem(const QString& Reason);

    TVirtualStringTree* FTree;
    TRecoveryFiles FFiles;
    QTimer FTimer;
    QElapsedTimer FLastWrite;
    bool FPending = false;
    bool FWriting = false;
    int FWrites = 0;
    bool FToldProblem = false;
    std::thread FWriter;
    // Receives the writer's end on this thread; goes after the writer.
    std::unique_ptr<QObject> FContext;
};
