// Every shipped profile, run through the real encoder on small generated
// clips: one with sound and one without.
#include "core/DosCommand.h"
#include "core/commandManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The profile's parameters split as the runner splits them.
QStringList ParamWords(const std::string& params)
{
    QStringList words;
    for (const std::string& word : SplitWords(params))
        words << QString::fromLocal8Bit(word.data(), static_cast<qsizetype>(word.size()));
    return words;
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

} // namespace

class TestShippedProfiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    TCommandManager* FCatalogue = nullptr;

    QString Clip(bool withSound) const
    {
        return FDir.filePath(withSound ? QStringLiteral("with sound.mkv") : QStringLiteral("silent.mkv"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FCatalogue = new TCommandManager;
        FCatalogue->LoadProfiles(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"));
        // Odd sizes, so that profiles needing even sizes must make them.
        const QStringList common{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=161x121:rate=10:duration=1")};
        TRun silent
            = Run(QStringLiteral(CLIPMILL_FFMPEG), common + QStringList{QStringLiteral("-c:v"), QStringLiteral("ffv1"), Clip(false)});
        QCOMPARE(silent.ExitCode, 0);
        TRun sound = Run(QStringLiteral(CLIPMILL_FFMPEG),
            common
                + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=1:sample_rate=44100"), QStringLiteral("-ac"), QStringLiteral("2"),
                    QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), Clip(true)});
        QCOMPARE(sound.ExitCode, 0);
    }

    void cleanupTestCase() { delete FCatalogue; }

    void convertsWithTheRealEncoder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<QString>("result"); // Probe() of the output; empty when the item must fail

        struct TExpect
        {
            const char* Format;
            const char* Video;
            const char* Audio;
            const char* Height;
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
            {"matroska,webm", "ffv1", "pcm_s16le", "121"},
        };
        QCOMPARE(FCatalogue->Formats().size(), std::size(expected)); // a new profile needs its row here
        for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
            const TExpect& e = expected[i];
            for (bool withSound : {true, false}) {
                QString result;
                if (e.Video || withSound)
                    result = QStringList{QString::fromLatin1(e.Format), QString::fromLatin1(e.Video ? e.Video : "-"),
                        QString::fromLatin1(withSound && e.Audio ? e.Audio : "-"), QString::fromLatin1(e.Height ? e.Height : "-")}
                                 .join(QLatin1Char(' '));
                QTest::addRow("%d %s, %s", i, FCatalogue->Formats()[static_cast<size_t>(i)].c_str(), withSound ? "with sound" : "silent")
                    << i << withSound << result;
            }
        }
    }

    void convertsWithTheRealEncoder()
    {
        QFETCH(int, index);
        QFETCH(bool, withSound);
        QFETCH(QString, result);
        const QString output = FDir.filePath(
            QStringLiteral("out %1 %2.%3").arg(index).arg(withSound).arg(QString::fromStdString(FCatalogue->GetExt(index))));
        const QStringList arguments = QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                          QStringLiteral("error"), QStringLiteral("-i"), Clip(withSound)}
            + ParamWords(FCatalogue->GetParams(index)) + QStringList{output};
        const TRun run = Run(QStringLiteral(CLIPMILL_FFMPEG), arguments);
        if (result.isEmpty()) {
            // An audio profile on a silent clip fails and leaves no file behind.
            QVERIFY(run.ExitCode != 0);
            QVERIFY(!QFileInfo::exists(output) || QFileInfo(output).size() == 0);
            return;
        }
        QVERIFY2(run.ExitCode == 0, run.Output.constData());
        QCOMPARE(Probe(output), result);
    }
};

QTEST_MAIN(TestShippedProfiles)
#include "tst_shippedprofiles.moc"
