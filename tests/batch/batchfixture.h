#pragma once

// A program folder holding the built batch program, so that it finds the
// catalogue, the encoder and convert/ beside itself, and a way to run it as a
// person would: a process of its own, with a working folder, and no display.

#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

struct TListEntry
{
    TListEntry(const QString& fileName, int format = 0, const QString& savePath = {})
        : FileName(fileName)
        , Format(format)
        , SavePath(savePath)
    {
    }
    QString FileName;
    int Format;
    QString SavePath;
};

// A list file as the window's export writes it.
inline QByteArray ListFile(const QList<TListEntry>& entries)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
    for (const TListEntry& entry : entries) {
        bytes += "  <item>\r\n    <filename>" + entry.FileName.toHtmlEscaped().toUtf8() + "</filename>\r\n    <format>"
            + QByteArray::number(entry.Format) + "</format>\r\n";
        bytes += entry.SavePath.isEmpty() ? QByteArray("    <path/>\r\n")
                                          : "    <path>" + entry.SavePath.toHtmlEscaped().toUtf8() + "</path>\r\n";
        bytes += "  </item>\r\n";
    }
    return bytes + "</list>\r\n";
}

struct TBatchRun
{
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
};

class TBatchFolder : public TProgramFolder
{
public:
    // The program itself, not a link to it: the program folder is where the
    // program file really lies.
    bool InstallProgram() const
    {
        const QString target = FilePath(QStringLiteral("clipmill-batch"));
        QFile::remove(target);
        if (::link(CLIPMILL_BATCH_PROGRAM, QFile::encodeName(target).constData()) == 0)
            return true;
        return QFile::copy(QStringLiteral(CLIPMILL_BATCH_PROGRAM), target);
    }

    QString Program() const { return FilePath(QStringLiteral("clipmill-batch")); }

    // The environment of a terminal without a display.
    static QProcessEnvironment Environment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    void Start(QProcess& process, const QStringList& arguments) const
    {
        process.setWorkingDirectory(Dir.path());
        // The user's own formats from the fixture, never from the machine's user.
        QProcessEnvironment environment = Environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FilePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(Program(), arguments);
    }

    TBatchRun Run(const QStringList& arguments) const
    {
        QProcess process;
        Start(process, arguments);
        TBatchRun run;
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.Exit = process.exitCode();
        run.Out = process.readAllStandardOutput();
        run.Err = process.readAllStandardError();
        return run;
    }

    // The files in convert/, by name.
    QStringList Outputs() const
    {
        return QDir(FilePath(QStringLiteral("convert"))).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    void ClearOutputs() const
    {
        for (const QString& name : Outputs())
            QFile::remove(FilePath(QStringLiteral("convert/") + name));
    }

    QByteArray Read(const QString& name) const
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};
