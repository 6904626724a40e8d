#pragma once

// Free output names: the unique-name rule, claims and reservations (TOverwriteManager).

#include "core/tobject.h"

#include <QString>

#include <set>

#include <sys/types.h>

// An output file made empty and exclusively under a free name before its
// encoder starts: no other item, program or process can be given that name,
// and only this very file may later be removed as a fragment.
struct TOutputClaim
{
    QString Path; // empty when nothing is claimed
    dev_t Device = 0;
    ino_t Inode = 0;

    bool Empty() const { return Path.isEmpty(); }
    // Whether Path still names the file that was claimed (the encoder writes
    // into it in place; a file put there by someone else is not ours).
    bool Holds() const;
    // Removes the claimed file if it is still ours; forgets the claim.
    void RemoveFile();
};

// Picks output names under which no file exists yet.
class TOverwriteManager : public TObject
{
public:
    // The first name from Name on under which nothing exists and nothing is
    // reserved: each pass puts "_2" before the extension, so clip.mp4 becomes
    // clip_2.mp4, then clip_2_2.mp4. Once one more "_2" would make the file
    // name longer than its folder allows, the shortest free "clip_N.mp4" with
    // a counter follows instead.
    QString UniqueName(const QString& Name) const;

    // Where the claims of running items are recorded (TOutputRecord), so
    // that a program that is killed leaves nothing unfinished for long;
    // empty (the default) records nothing.
    void SetRecordFolder(const QString& Folder) { FRecordFolder = Folder; }
    const QString& RecordFolder() const { return FRecordFolder; }

    // Claims the first free name from Name on (as UniqueName) by creating it
    // empty and exclusively, and reserves it; a name that someone else took
    // in between is passed over. On failure (a missing or read-only folder)
    // the claim is empty and Error says why.
    TOutputClaim Claim(const QString& Name, QString& Error);

    // An encoder may not have made its output yet while another item picks a
    // name: items converting side by side reserve theirs from their start to
    // their end. The same file under another spelling ("a/./b", a link to
    // the folder) is the same reservation.
    void Reserve(const QString& Name);
    void Release(const QString& Name);

private:
    QString FRecordFolder;
    bool Reserved(const QString& Name) const;

    std::set<QString> FReserved;
};

extern TOverwriteManager* GOverwriteManager;
