/*
 * Feeds recorded and handwritten encoder output line by line to TEncoderProgress and checks the
 * duration, position, fraction and message it derives. A second group of checks turns a part done
 * and the seconds spent into a remaining time and its wording. Throughout, a negative duration,
 * fraction or time left means not known, which is distinct from zero.
 */
#include "core/progress.h"

#include <QFile>
#include <QtTest>

#include <string>
#include <vector>

namespace {
// The lines of a recorded encoder output, cut at CR and LF as the runner cuts them.
std::vector<std::string> RecordedLines(const QString& name)
{
    QFile file(QStringLiteral(CLIPMILL_SOURCE_DIR "/tests/core/data/") + name);
    // An unreadable recording gives an empty list, which recordedOutputs() rejects, so a missing
    // file cannot pass as a run without progress.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> lines;
    // A CR LF pair becomes two LFs and so leaves an empty piece between them, which is dropped.
    for (const QByteArray& line : file.readAll().replace('\r', '\n').split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}
} // namespace

// Qt Test calls each private slot ending in _data first, then the slot of the same name once per
// row. The names and types in QFETCH must match the columns added there.
class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Real outputs of the encoder: the shipped first profile on a clip, on an
    // image, on a live source, two inputs without durations, and two failures.
    void recordedOutputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("message");
        QTest::newRow("clip") << "ffmpeg_long.txt" << 8.05 << 8.05 << "";
        QTest::newRow("image") << "ffmpeg_image.txt" << -1.0 << 0.0 << "";
        QTest::newRow("live source") << "ffmpeg_stream.txt" << -1.0 << 1.88 << "";
        QTest::newRow("inputs without duration") << "ffmpeg_audio.txt" << -1.0 << 3.0 << "";
        QTest::newRow("unknown encoder") << "ffmpeg_unknown.txt" << 4.05 << 0.0 << "Unknown encoder 'libfoo'";
        QTest::newRow("missing source") << "ffmpeg_missing.txt" << -1.0 << 0.0 << "/in/missing.avi: No such file or directory";
    }

    void recordedOutputs()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(double, position);
        QFETCH(QString, message);
        const std::vector<std::string> lines = RecordedLines(file);
        QVERIFY(!lines.empty());
        TEncoderProgress progress;
        double last = -1;
        int between = 0;
        for (const std::string& line : lines) {
            progress.Feed(line);
            const double fraction = progress.Fraction();
            // The fraction may not go backwards, but it may drop to unknown, after which any value
            // is accepted again.
            QVERIFY(fraction >= last || fraction < 0);
            between += fraction > 0 && fraction < 1;
            last = fraction;
        }
        QCOMPARE(progress.Duration(), duration);
        QCOMPARE(progress.Position(), position);
        // A known duration with position 0, as in the "unknown encoder" row, meets neither branch:
        // its fraction is not checked at the end.
        if (duration > 0 && position > 0) {
            QCOMPARE(progress.Fraction(), 1.0);
            QVERIFY2(between > 0, "no progress line between start and end");
        } else if (duration < 0) {
            QCOMPARE(progress.Fraction(), -1.0);
        }
        // An empty message in a row means "not checked", not "there must be none".
        if (!message.isEmpty())
            QCOMPARE(QString::fromStdString(progress.LastMessage()), message);
        progress.Reset();
        QCOMPARE(progress.Duration(), -1.0);
        QVERIFY(progress.LastMessage().empty());
    }

    void lines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("message");
        // 100 seconds, so the seconds of a time read as percent: 42 s gives 0.42.
        const QString duration = QStringLiteral("  Duration: 00:01:40.00, start: 0.000000, bitrate: 1 kb/s");
        QTest::newRow("progress") << QStringList{duration, "frame=  1 fps=0.0 q=0.0 size=0kB time=00:00:42.00 bitrate=N/A speed=1x"} << 0.42
                                  << "";
        QTest::newRow("time N/A keeps the last")
            << QStringList{duration, "frame= 1 time=00:00:10.00 bitrate=1", "frame= 2 time=N/A bitrate=N/A"} << 0.1 << "";
        QTest::newRow("audio progress") << QStringList{duration, "size=     258kB time=00:00:50.00 bitrate= 705.8kbits/s"} << 0.5 << "";
        QTest::newRow("before the start") << QStringList{duration, "frame= 1 time=-00:00:00.02 bitrate=1"} << 0.0 << "";
        // 110 s of 100 s is held at 1.0, as a time below zero is held at 0.0.
        QTest::newRow("past the end") << QStringList{duration, "frame= 1 time=00:01:50.00 bitrate=1"} << 1.0 << "";
        // Taking the later duration would give 0.42 here; the first input's N/A must keep the
        // fraction unknown.
        QTest::newRow("second input's duration is not the first's")
            << QStringList{"  Duration: N/A, bitrate: N/A", duration, "frame= 1 time=00:00:42.00"} << -1.0 << "";
        // 5400 s of 7200 s.
        QTest::newRow("hours") << QStringList{"  Duration: 02:00:00.00, start: 0", "frame= 1 time=01:30:00.00"} << 0.75 << "";
        QTest::newRow("garbage times") << QStringList{"  Duration: 99:99:99, start", "frame= 1 time=00:00:42.00"} << -1.0 << "";
        // The specific error must survive the statistics and the general failure line that follow
        // it.
        QTest::newRow("error after statistics") << QStringList{"Error writing trailer of /o/a.mp4: No space left on device",
            "[libx264 @ 0x5] kb/s:108.20", "Conversion failed!"}
                                                << -1.0 << "Error writing trailer of /o/a.mp4: No space left on device";
        QTest::newRow("a map that finds no stream, then advice")
            << QStringList{"Stream map '0:a:0' matches no streams.", "To ignore this, add a trailing '?' to the map."} << -1.0
            << "Stream map '0:a:0' matches no streams.";
        // The closing "Exiting normally" line does not replace the message before it.
        QTest::newRow("no error: the last message")
            << QStringList{"[aac @ 0x5] Qavg: 63773.289", "Exiting normally, received signal 15."} << -1.0 << "[aac @ 0x5] Qavg: 63773.289";
    }

    void lines()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, fraction);
        QFETCH(QString, message);
        TEncoderProgress progress;
        for (const QString& line : lines)
            progress.Feed(line.toStdString());
        QCOMPARE(progress.Fraction(), fraction);
        QCOMPARE(QString::fromStdString(progress.LastMessage()), message);
    }

    void timeLeft_data()
    {
        QTest::addColumn<double>("done");
        QTest::addColumn<double>("spent");
        QTest::addColumn<QString>("text"); // empty: too early to tell
        // Half done would suggest 2 s left, but so short a run gives no estimate.
        QTest::newRow("too early in time") << 0.5 << 2.0 << "";
        QTest::newRow("too little done") << 0.005 << 100.0 << "";
        QTest::newRow("seconds") << 0.5 << 35.0 << "about 35 s left";
        // The time left is spent * (1 - done) / done: 60 * 0.75 / 0.25 = 180 s. The next row gives
        // 900 * 9 = 8100 s.
        QTest::newRow("minutes") << 0.25 << 60.0 << "about 3 min left";
        QTest::newRow("hours") << 0.1 << 900.0 << "about 2 h 15 min left";
        // Nothing remains, yet the text still names one second.
        QTest::newRow("done") << 1.0 << 10.0 << "about 1 s left";
    }

    void timeLeft()
    {
        QFETCH(double, done);
        QFETCH(double, spent);
        QFETCH(QString, text);
        const double left = SecondsLeft(done, spent);
        // A negative estimate is matched to the empty text and never reaches TimeLeftText().
        QCOMPARE(left < 0 ? QString() : QString::fromStdString(TimeLeftText(left)), text);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
