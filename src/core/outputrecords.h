#pragma once

// Records of the outputs being written, so that a run that is killed leaves no
// unfinished file behind once either program starts again.

#include "core/overwriteManager.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <vector>

// The record of one claimed output while its encoder writes it: a file in the
// state folder that names the output, its source and its identity (device and
// inode), locked by this program while the item runs and removed when it ends.
// A program that is killed leaves the record unlocked behind it.
class TOutputRecord
{
public:
    // Makes the record in Folder; nullptr when the folder takes none.
    static std::unique_ptr<TOutputRecord> Make(const QString& Folder, const TOutputClaim& Claim, const QString& Source);
    // The item ended: the record goes.
    ~TOutputRecord();
    TOutputRecord(const TOutputRecord&) = delete;
    TOutputRecord& operator=(const TOutputRecord&) = delete;

    // The encoder is still writing: the record's time follows, at most once a
    // second, so that a file changed after this program ended can be told
    // from one it left unfinished.
    void Alive();

private:
    TOutputRecord(QString Name, int Fd);

    QString FName;
    int FFd;
    QElapsedTimer FLastTouch;
};

// An output that a program made and never finished, found at a start.
struct TUnfinishedOutput
{
    QString Output;
    QString Source;
};

// Removes the outputs that programs which are no longer running left
// unfinished, as their records in Folder name them: only a file that is still
// the one claimed (same device and inode) and was not changed after its
// record's last sign of life. Every such record goes. Returns the outputs
// removed.
std::vector<TUnfinishedOutput> RemoveUnfinishedOutputs(const QString& Folder);
