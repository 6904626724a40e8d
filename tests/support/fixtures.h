#pragma once

// What several test programs share: a temporary program folder, and the
// wait that shows nothing more arrives.

#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets queued events run for a while, so that a test can check that nothing
// more arrives after what it waited for.
inline void WaitForNothingMore()
{
    QTest::qWait(50);
}

// A program folder of the test's own: "convert/", and on request the
// catalogue "command" and the encoder "bin/ffmpeg". The program looks for its
// files here while the folder lives.
class TProgramFolder
{
public:
    TProgramFolder()
    {
        QDir(Dir.path()).mkpath(QStringLiteral("convert"));
        SetProgramFolderForTesting(Path());
    }
    ~TProgramFolder() { SetProgramFolderForTesting(QString()); }
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

    // The folder, ending with "/".
    QString Path() const { return Dir.path() + QLatin1Char('/'); }
    QString FilePath(const QString& name) const { return Dir.filePath(name); }

    // Writes a file, making its folders; executable for a script.
    bool Write(const QString& name, const QByteArray& bytes, bool executable = false) const
    {
        const QString path = FilePath(name);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool WriteCatalogue(const QByteArray& xml) const { return Write(QStringLiteral("command"), xml); }
    // The catalogue the program ships with.
    bool CopyShippedCatalogue() const
    {
        QFile::remove(FilePath(QStringLiteral("command")));
        return QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), FilePath(QStringLiteral("command")));
    }

    // A shell script as the encoder.
    bool WriteEncoder(const QByteArray& script) const { return Write(QStringLiteral("bin/ffmpeg"), script, true); }
    // The system's encoder and its prober, as the build links them.
    bool LinkRealEncoder() const
    {
        return QDir().mkpath(FilePath(QStringLiteral("bin")))
            && QFile::link(QStringLiteral(CLIPMILL_FFMPEG), FilePath(QStringLiteral("bin/ffmpeg")))
            && QFile::link(QStringLiteral(CLIPMILL_FFPROBE), FilePath(QStringLiteral("bin/ffprobe")));
    }

    QTemporaryDir Dir;
};
