// Every shipped profile, run through the real encoder on small generated
// clips of every kind the Add Files dialog lists, with sound and without.
#include "core/DosCommand.h"
#include "core/commandManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The profile's parameters split as the runner splits them.
QStringList ParamWords(const QString& params)
{
    return SplitWords(params);
}

struct TRun
{
    int ExitCode = -1;
    QByteArray Output;
};

TRun Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    TRun run;
    if (!process.waitForFinished(300000))
        return run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = process.readAll();
    return run;
}

// "format video audio height", e.g. "mp4 h264 aac 120"; "-" for a missing stream.
QString Probe(const QString& file)
{
    const TRun run = Run(QStringLiteral(CLIPMILL_FFPROBE),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"), QStringLiteral("-show_entries"),
            QStringLiteral("format=format_name:stream=codec_type,codec_name,height"), file});
    const QJsonObject probe = QJsonDocument::fromJson(run.Output).object();
    QString video = QStringLiteral("-"), audio = QStringLiteral("-"), height = QStringLiteral("-");
    for (const auto& value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video")) {
            video = stream.value(QStringLiteral("codec_name")).toString();
            height = QString::number(stream.value(QStringLiteral("height")).toInt());
        } else if (type == QLatin1String("audio")) {
            audio = stream.value(QStringLiteral("codec_name")).toString();
        }
    }
    return QStringList{
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString(), video, audio, height}
        .join(QLatin1Char(' '));
}

// The presentation times of the first picture stream's packets, in order.
QByteArray VideoTimes(const QString& file)
{
    return Run(QStringLiteral(CLIPMILL_FFPROBE),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
            QStringLiteral("-show_entries"), QStringLiteral("packet=pts"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .Output;
}

// A kind of source clip: one for each kind the Add Files dialog lists, made
// as the files of that kind usually are (MPEG pictures with B-frames, as
// capture devices and discs hold them), and a lossless one of odd size.
struct TSource
{
    const char* Kind; // the extension
    const char* Video; // encoder arguments of the picture; null: the kind holds none
    const char* Audio; // encoder arguments of the sound; null: the kind holds none
    const char* VideoCodec;
    const char* AudioCodec;
    const char* Height;
};

const TSource Sources[] = {
    {"mkv", "-c:v ffv1", "-c:a pcm_s16le", "ffv1", "pcm_s16le", "121"},
    {"mpg", "-c:v mpeg2video -bf 2 -f vob", "-c:a mp2", "mpeg2video", "mp2", "121"},
    {"mpeg", "-c:v mpeg1video -bf 2", "-c:a mp2", "mpeg1video", "mp2", "121"},
    {"vob", "-c:v mpeg2video -bf 2", "-c:a ac3", "mpeg2video", "ac3", "121"},
    {"mpv", "-c:v mpeg2video -bf 2 -f mpeg2video", nullptr, "mpeg2video", nullptr, "121"},
    {"avi", "-c:v mpeg4 -vtag xvid -bf 2", "-c:a libmp3lame", "mpeg4", "mp3", "121"},
    {"wmv", "-vf scale=160:120 -c:v wmv2", "-c:a wmav2", "wmv2", "wmav2", "120"},
    {"mov", "-vf scale=160:120 -c:v libx264 -pix_fmt yuv420p", "-c:a aac", "h264", "aac", "120"},
    {"mp4", "-vf scale=160:120 -c:v libx264 -pix_fmt yuv420p", "-c:a aac", "h264", "aac", "120"},
    {"flv", "-c:v flv1", "-c:a libmp3lame -ar 44100", "flv1", "mp3", "121"},
    {"mp2", nullptr, "-c:a mp2", nullptr, "mp2", nullptr},
};

QStringList Words(const char* text)
{
    return text ? ParamWords(text) : QStringList();
}

} // namespace

class TestShippedProfiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    TCommandManager* FCatalogue = nullptr;

    QString Clip(const TSource& source, bool withSound) const
    {
        const QString kind = QString::fromLatin1(source.Kind);
        return FDir.filePath(QStringLiteral("%1 %2.%1").arg(kind, withSound ? QStringLiteral("with sound") : QStringLiteral("silent")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FCatalogue = new TCommandManager;
        FCatalogue->LoadProfiles(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"));
        // Odd sizes where the kind allows them, so that profiles needing
        // even sizes must make them; MPEG pictures need a standard rate.
        const QStringList picture{
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=161x121:rate=25:duration=1")};
        const QStringList sound{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=1:sample_rate=48000")};
        for (const TSource& source : Sources) {
            for (bool withSound : {true, false}) {
                if (withSound ? !source.Audio : !source.Video)
                    continue;
                QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
                if (source.Video)
                    arguments += picture;
                if (withSound)
                    arguments += sound + QStringList{QStringLiteral("-ac"), QStringLiteral("2")} + Words(source.Audio);
                arguments += Words(source.Video) + QStringList{Clip(source, withSound)};
                const TRun made = Run(QStringLiteral(CLIPMILL_FFMPEG), arguments);
                QVERIFY2(made.ExitCode == 0, made.Output.constData());
            }
        }
    }

    void cleanupTestCase() { delete FCatalogue; }

    // Every profile on every kind of source, with and without sound.
    void convertsWithTheRealEncoder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("result"); // Probe() of the output; empty when the item must fail

        struct TExpect
        {
            const char* Format;
            const char* Video; // null: an audio profile
            const char* Audio;
            const char* Height;
            bool Copies = false; // the streams of the source, whatever they are
        };
        const TExpect expected[] = {
            {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", "120"},
            {"mov,mp4,m4a,3gp,3g2,mj2", "hevc", "aac", "120"},
            {"matroska,webm", "vp9", "opus", "120"},
            {"matroska,webm", "h264", "aac", "120"},
            {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", "120"},
            {"avi", "mpeg4", "mp3", "120"},
            {"mpeg", "mpeg2video", "mp2", "120"},
            {"asf", "wmv2", "wmav2", "120"},
            {"flv", "h264", "aac", "120"},
            {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", "720"},
            {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", "480"},
            {"gif", "gif", nullptr, "240"},
            {"mp3", nullptr, "mp3", nullptr},
            {"mov,mp4,m4a,3gp,3g2,mj2", nullptr, "aac", nullptr},
            {"flac", nullptr, "flac", nullptr},
            {"wav", nullptr, "pcm_s16le", nullptr},
            {"ogg", nullptr, "vorbis", nullptr},
            {"ogg", nullptr, "opus", nullptr},
            {"mov,mp4,m4a,3gp,3g2,mj2", "prores", "pcm_s16le", "120"},
            {"matroska,webm", nullptr, nullptr, nullptr, true},
            {"matroska,webm", "av1", "opus", "120"},
            {"matroska,webm", "av1", "opus", "120"},
            {"mov,mp4,m4a,3gp,3g2,mj2", "av1", "aac", "120"},
        };
        QCOMPARE(FCatalogue->Formats().size(), std::size(expected)); // a new profile needs its row here
        auto text = [](const char* value) { return QString::fromLatin1(value ? value : "-"); };
        for (const TSource& source : Sources) {
            for (bool withSound : {true, false}) {
                if (withSound ? !source.Audio : !source.Video)
                    continue;
                for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
                    const TExpect& e = expected[i];
                    QString result;
                    if (e.Copies)
                        result = QStringList{text(e.Format), text(source.VideoCodec), text(withSound ? source.AudioCodec : nullptr),
                            text(source.Height)}
                                     .join(QLatin1Char(' '));
                    else if (e.Video ? source.Video != nullptr : withSound)
                        result = QStringList{text(e.Format), text(e.Video), text(withSound ? e.Audio : nullptr), text(e.Height)}.join(
                            QLatin1Char(' '));
                    QTest::addRow("%s %s: %d %s", source.Kind, withSound ? "with sound" : "silent", i, qPrintable(FCatalogue->Formats()[i]))
                        << i << Clip(source, withSound) << result;
                }
            }
        }
    }

    void convertsWithTheRealEncoder()
    {
        QFETCH(int, index);
        QFETCH(QString, clip);
        QFETCH(QString, result);
        const QString output
            = FDir.filePath(QStringLiteral("out %1 %2.%3").arg(QFileInfo(clip).fileName()).arg(index).arg(FCatalogue->GetExt(index)));
        const QStringList arguments = QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                          QStringLiteral("error"), QStringLiteral("-i"), clip}
            + ParamWords(FCatalogue->GetParams(index)) + QStringList{output};
        const TRun run = Run(QStringLiteral(CLIPMILL_FFMPEG), arguments);
        if (result.isEmpty()) {
            // A profile that needs a stream the clip lacks fails and leaves
            // no file behind.
            QVERIFY(run.ExitCode != 0);
            QVERIFY(!QFileInfo::exists(output) || QFileInfo(output).size() == 0);
            return;
        }
        QVERIFY2(run.ExitCode == 0, run.Output.constData());
        QCOMPARE(Probe(output), result);
    }

    // The copy keeps each picture's presentation time where the source
    // gives none for it (reference pictures of MPEG program streams and of
    // AVI files with B-frames): the same times as a copy made with the
    // reader generating them.
    void copyKeepsThePresentationTimes_data()
    {
        QTest::addColumn<QString>("clip");
        for (const TSource& source : Sources) {
            for (bool withSound : {true, false}) {
                if (source.Video && (withSound ? source.Audio != nullptr : true))
                    QTest::addRow("%s %s", source.Kind, withSound ? "with sound" : "silent") << Clip(source, withSound);
            }
        }
    }

    void copyKeepsThePresentationTimes()
    {
        QFETCH(QString, clip);
        const int copy = int(FCatalogue->Formats().indexOf(QStringLiteral("MKV copy of all streams (no re-encoding)")));
        QVERIFY(copy >= 0);
        const QString name = QFileInfo(clip).fileName();
        const QString output = FDir.filePath(QStringLiteral("copy %1.mkv").arg(name));
        const QString reference = FDir.filePath(QStringLiteral("reference %1.mkv").arg(name));
        const QStringList quiet{
            QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
        const TRun run = Run(QStringLiteral(CLIPMILL_FFMPEG),
            quiet + QStringList{QStringLiteral("-i"), clip} + ParamWords(FCatalogue->GetParams(copy)) + QStringList{output});
        QVERIFY2(run.ExitCode == 0, run.Output.constData());
        const TRun made = Run(QStringLiteral(CLIPMILL_FFMPEG),
            quiet
                + QStringList{QStringLiteral("-fflags"), QStringLiteral("+genpts"), QStringLiteral("-i"), clip, QStringLiteral("-map"),
                    QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-dn"), reference});
        QVERIFY2(made.ExitCode == 0, made.Output.constData());
        const QByteArray times = VideoTimes(output);
        QVERIFY(times.count('\n') >= 20);
        QCOMPARE(times, VideoTimes(reference));
    }
};

QTEST_MAIN(TestShippedProfiles)
#include "tst_shippedprofiles.moc"
