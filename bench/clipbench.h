#pragma once

// What the benchmarks that convert clips with a catalogue profile share: the
// program folder with the encoder and the catalogue, the clips, the list of
// them and the encoder lines a shell would run.

#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/programfolder.h"
#include "machine.h"
#include "shellscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

// One profile of the catalogue, by its position.
struct TProfile
{
    int Format = -1;
    QString Name;
    QString Params;
    QString Ext;
};

struct TClipFolder
{
    QString Folder; // the program folder, ending with "/"
    std::vector<QString> Sources;
    int Failed = 0;

    // The program folder: the encoder linked, the shipped catalogue and the
    // programs copied (they find their folder from their own file).
    void Make(const QString& folder, const std::vector<const char*>& programs)
    {
        Folder = folder;
        QDir dir(Folder);
        dir.mkpath(QStringLiteral("bin"));
        dir.mkpath(QStringLiteral("convert"));
        dir.mkpath(QStringLiteral("in"));
        QFile::link(QStringLiteral(CLIPMILL_FFMPEG), Folder + QStringLiteral("bin/ffmpeg"));
        // The prober too: both programs read each source's facts, as users get them.
        QFile::link(QStringLiteral(CLIPMILL_FFPROBE), Folder + QStringLiteral("bin/ffprobe"));
        QFile::copy(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"), Folder + QStringLiteral("command"));
        for (const char* program : programs) {
            const QString target = Folder + QFileInfo(QString::fromUtf8(program)).fileName();
            QFile::copy(QString::fromUtf8(program), target);
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        SetProgramFolderForTesting(Folder);
    }

    // The catalogue's first profile and its MP3 one; false when either is missing.
    static bool Profiles(TProfile& first, TProfile& mp3)
    {
        const TCommandManager catalogue;
        const auto profileAt = [&](int format) {
            return TProfile{format, catalogue.Formats()[format], catalogue.GetParams(format), catalogue.GetExt(format)};
        };
        for (int i = 0; i < int(catalogue.Formats().size()) && mp3.Format < 0; ++i)
            if (catalogue.GetExt(i) == u"mp3")
                mp3 = profileAt(i);
        if (catalogue.Formats().isEmpty() || mp3.Format < 0) {
            std::printf("no first profile or no MP3 profile in the shipped catalogue\n");
            return false;
        }
        first = profileAt(0);
        return true;
    }

    // Count one-second clips (320x240 MPEG-4 video, MP3 sound), copies of one.
    void MakeClips(int count)
    {
        std::printf("making %d one-second clips (320x240 MPEG-4 video, MP3 sound) on %d cores, load average %s...\n", count,
            QThread::idealThreadCount(), LoadAverage().c_str());
        std::fflush(stdout);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi",
                "-i", "sine=frequency=440:duration=1", "-shortest", "-c:v", "mpeg4", "-c:a", "libmp3lame",
                Folder + QStringLiteral("in/clip.avi")});
        ffmpeg.waitForFinished(-1);
        for (int i = 0; i < count; ++i) {
            Sources.push_back(Folder + QStringLiteral("in/clip%1.avi").arg(i, 2, 10, QLatin1Char('0')));
            QFile::copy(Folder + QStringLiteral("in/clip.avi"), Sources.back());
        }
    }

    // A fresh output folder for one run, so every run writes the same names.
    QString OutputFolder(const QString& run) const
    {
        const QString folder = Folder + QStringLiteral("out/") + run + QLatin1Char('/');
        QDir().mkpath(folder);
        return folder;
    }

    // The outputs in folder that hold something.
    static int CountOutputs(const QString& folder)
    {
        int count = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            count += file.size() > 0;
        return count;
    }

    // A list file of the clips in the profile, into outputs.
    QString ListFile(const TProfile& profile, const QString& run, const QString& outputs) const
    {
        const auto escaped = [](const QString& text) { return text.toHtmlEscaped().toUtf8(); };
        QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
        for (const QString& source : Sources)
            list += "  <item>\r\n    <filename>" + escaped(source) + "</filename>\r\n    <format>" + QByteArray::number(profile.Format)
                + "</format>\r\n    <path>" + escaped(outputs) + "</path>\r\n  </item>\r\n";
        list += "</list>\r\n";
        const QString listFile = Folder + run + QStringLiteral(".zfl");
        WriteFile(listFile, list);
        return listFile;
    }

    // The encoder's command lines for the clips, one a line, as a shell runs
    // them; written beside the program folder, their file's name returned.
    QString EncoderLines(const TProfile& profile, const QString& run, const QString& outputs) const
    {
        const QString encoder = Folder + QStringLiteral("bin/ffmpeg");
        QByteArray commands;
        for (const QString& source : Sources) {
            const QString output = outputs + OutputNameOf(source, profile.Ext);
            for (const QString& word : EncoderArguments(encoder, source, profile.Params, output))
                commands += ShellQuoted(word.toStdString()) + ' ';
            commands += "</dev/null >/dev/null 2>&1\n";
        }
        const QString path = Folder + run + QStringLiteral(".sh");
        WriteFile(path, commands);
        return path;
    }
};
