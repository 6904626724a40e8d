/*
 * Feeds recorded JSON and error text to ParseProbeOutput and checks the facts it returns, without
 * starting a prober. The same facts then go to FactsLine, FactsMemoLines and AudioText for
 * display, and to ExpectedSeconds, which combines them with an encoder command to predict the
 * output's length. A negative number of seconds stands for "not known" throughout, so a prediction
 * is either close to the truth or withheld. LengthShortfall and ParseEncoderTime are checked on
 * plain values, with no recorded output behind them.
 */
#include "core/DosCommand.h"
#include "core/mediafacts.h"

#include <QtTest>

// The prober's answers as the program reads them, and the length a profile
// should make of a source.
class TestMediaFacts : public QObject
{
    Q_OBJECT

    // Outputs of the prober with the program's own arguments, as recorded.
    static QByteArray Mp4()
    {
        // Video and audio differ slightly in length here, 20.02 against 19.989333, so a test can
        // tell which stream a result came from. The audio stream carries "0/0" as its frame rate,
        // a division by zero if it were worked out blindly.
        return R"({ "programs": [ ], "streams": [
            { "codec_name": "h264", "codec_type": "video", "width": 1920, "height": 1080,
              "r_frame_rate": "30000/1001", "avg_frame_rate": "30000/1001", "duration": "20.020000",
              "disposition": { "attached_pic": 0 }, "tags": { } },
            { "codec_name": "aac", "codec_type": "audio", "sample_rate": "48000", "channels": 2,
              "r_frame_rate": "0/0", "avg_frame_rate": "0/0", "duration": "19.989333",
              "disposition": { "attached_pic": 0 }, "tags": { } } ],
          "format": { "format_name": "mov,mp4,m4a,3gp,3g2,mj2", "duration": "20.020000", "size": "48213760" } })";
    }
    static QByteArray Matroska()
    {
        // No stream has a "duration" field; the lengths stand only in the DURATION tags as
        // hours:minutes:seconds. The two audio streams differ in length and channels, so the first
        // one and the shortest one can be told apart.
        return R"({ "streams": [
            { "codec_name": "vp9", "codec_type": "video", "width": 640, "height": 360, "avg_frame_rate": "25/1",
              "tags": { "DURATION": "00:00:10.000000000" } },
            { "codec_name": "opus", "codec_type": "audio", "sample_rate": "48000", "channels": 6,
              "tags": { "DURATION": "00:00:10.007000000" } },
            { "codec_name": "opus", "codec_type": "audio", "sample_rate": "48000", "channels": 1,
              "tags": { "DURATION": "00:00:04.000000000" } },
            { "codec_name": "subrip", "codec_type": "subtitle", "tags": { "DURATION": "00:00:30.000000000" } } ],
          "format": { "format_name": "matroska,webm", "duration": "30.000000", "size": "1500" } })";
    }
    static QByteArray Mp3WithCover()
    {
        // The cover is listed as an ordinary mjpeg video stream with a width and a height. Only
        // attached_pic set to 1 marks it as a picture.
        return R"({ "streams": [
            { "codec_name": "mp3", "codec_type": "audio", "sample_rate": "44100", "channels": 1, "duration": "3.824513" },
            { "codec_name": "mjpeg", "codec_type": "video", "width": 500, "height": 500, "disposition": { "attached_pic": 1 } } ],
          "format": { "format_name": "mp3", "duration": "3.824513", "size": "16739" } })";
    }

private Q_SLOTS:
    void parsesWhatTheProberTells()
    {
        const TMediaFacts mp4 = ParseProbeOutput(0, Mp4(), {});
        QVERIFY(mp4.IsMedia());
        // The size counts in millions of bytes: 48213760 gives 48.2 MB, where units of 1048576
        // would give 46.0. The rate 30000/1001 is rounded to 29.97, and 20.02 seconds to 0:20.
        QCOMPARE(FactsLine(mp4), QString::fromUtf8("0:20 \u00B7 H.264 1920\u00D71080 29.97 fps \u00B7 AAC stereo \u00B7 48.2 MB"));
        // The memo adds the sample rate, which the single line leaves out.
        QCOMPARE(FactsMemoLines(mp4),
            (QStringList{"duration: 0:20", QString::fromUtf8("video: H.264 1920\u00D71080 29.97 fps"), "audio: AAC stereo 48000 Hz"}));
        QCOMPARE(mp4.VideoDuration, 20.02f);
        QCOMPARE(mp4.AudioDuration, 19.989333f);

        // Matroska keeps stream lengths in tags; the longest stream may be a subtitle.
        const TMediaFacts mkv = ParseProbeOutput(0, Matroska(), {});
        // AudioDuration is the first audio stream's 10.007, not the longest or the shortest; the 4
        // seconds of the second go to ShortestAudio. LongestStream takes the subtitle's 30.
        QCOMPARE(mkv.VideoDuration, 10.0f);
        QCOMPARE(mkv.AudioDuration, 10.007f);
        QCOMPARE(mkv.ShortestAudio, 4.0f);
        QCOMPARE(mkv.LongestStream, 30.0f);
        QCOMPARE(AudioText(mkv), QStringLiteral("Opus 5.1"));

        // A cover picture is not the file's video.
        const TMediaFacts mp3
            = ParseProbeOutput(0, Mp3WithCover(), "[mp3 @ 0x55d0] Estimating duration from bitrate, this may be inaccurate\n");
        // The estimate is known only from the prober's error text; the exit code is 0 and the JSON
        // looks like that of an exact length.
        QVERIFY(!mp3.HasVideo());
        QVERIFY(mp3.Estimated);
        QCOMPARE(FactsMemoLines(mp3).at(1), QStringLiteral("video: none"));
    }

    void notMedia_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("errors");
        QTest::addColumn<QString>("line");
        // The reason comes from the error text's second line, with the file's path and colon cut
        // off. The demuxer's "moov atom not found" before it is not shown.
        QTest::newRow("text named .mp4") << 1 << QByteArray("{\n\n}\n")
                                         << QByteArray("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5565] moov atom not found\n"
                                                       "/videos/t.mp4: Invalid data found when processing input\n")
                                         << "Not a video or audio file: Invalid data found when processing input";
        // The prober succeeds and even reports a video stream, so neither the exit code nor the
        // stream type is enough: the format name "tty" has to rule it out.
        QTest::newRow("a terminal's text") << 0 << QByteArray(R"({"streams":[{"codec_name":"ansi","codec_type":"video"}],
                                                "format":{"format_name":"tty","duration":"0.04"}})")
                                           << QByteArray() << "Not a video or audio file: no video or audio in it";
        QTest::newRow("only data streams") << 0 << QByteArray(R"({"streams":[{"codec_type":"data"}],"format":{"format_name":"mpegts"}})")
                                           << QByteArray() << "Not a video or audio file: no video or audio in it";
        // JSON that cannot be parsed must not hide the reason. It is still taken from the error
        // text, without the bracketed prefix.
        QTest::newRow("crashed prober, garbage") << 1 << QByteArray("{ not json") << QByteArray("[in#0 @ 0x1] Error opening input\n")
                                                 << "Not a video or audio file: Error opening input";
    }

    void notMedia()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, errors);
        QFETCH(QString, line);
        const TMediaFacts facts = ParseProbeOutput(exitCode, json, errors);
        QCOMPARE(facts.Probe, TMediaFacts::TProbe::NotMedia);
        QCOMPARE(FactsLine(facts), line);
        // With no facts there is no length to expect, so the output of such a file is never judged
        // by it.
        QVERIFY(ExpectedSeconds(facts, {}) < 0);
    }

    // A field that takes the struct past 64 bytes fails here, so growth has to be a deliberate
    // choice.
    void factsStaySmall() { QVERIFY(sizeof(TMediaFacts) <= 64); }

    void expectedLength_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("params");
        QTest::addColumn<double>("expected"); // negative: not judged

        // The question mark makes the audio optional, so a source without sound is still accepted.
        // The scale filter rounds the sides down to even numbers and leaves the timing alone, so
        // the length can still be predicted despite a -vf.
        const QString shipped = "-map 0:v:0 -map 0:a:0? -c:v libx264 -crf 23 -vf scale=trunc(iw/2)*2:trunc(ih/2)*2 -c:a aac";
        // The longer of the two mapped streams counts: 20.02 for the video against 19.989333 for
        // the audio.
        QTest::newRow("first video and first audio") << Mp4() << shipped << 20.02;
        QTest::newRow("audio only") << Mp4() << "-map 0:a:0 -c:a libmp3lame -q:a 2" << 19.989333;
        // -map 0 takes the subtitle too, and its 30 seconds outlast the 10 of the video. -dn drops
        // data streams only, and this source has none.
        QTest::newRow("all streams, a subtitle the longest") << Matroska() << "-map 0 -c copy -dn" << 30.0;
        // Without -map the encoder picks one audio stream itself. Which one is not predicted, so
        // the shortest, 4 seconds, is the length the output has at least.
        QTest::newRow("the encoder's own choice: the shortest audio") << Matroska() << "-c:a aac -vn" << 4.0;
        // The video's 10 seconds outweigh the 4 of the shortest audio, so the doubt about the
        // audio makes no difference.
        QTest::newRow("the encoder's own choice, codecs named") << Matroska() << "-c:v libx264 -c:a aac" << 10.0;
        QTest::newRow("cut by -t") << Mp4() << shipped + " -t 5" << 5.0;
        // Both are positions in the source: 12.5 - 2 leaves 10.5 seconds. The two times are
        // written in different forms on purpose.
        QTest::newRow("cut by -ss and -to") << Mp4() << shipped + " -ss 00:00:02 -to 0:12.5" << 10.5;
        // The difference of 20.02 - 30 is held at 0. Left negative, it would read as "not judged".
        QTest::newRow("-ss beyond the end") << Mp4() << shipped + " -ss 30" << 0.0;
        QTest::newRow("estimated durations") << Mp3WithCover() << "-map 0:a:0 -c:a aac" << -1.0;
        // Halving the timestamps halves the length. From here on come options whose effect on the
        // length is not worked out, and the answer is withheld rather than guessed.
        QTest::newRow("a speed filter") << Mp4() << "-map 0:v:0 -vf setpts=0.5*PTS" << -1.0;
        QTest::newRow("a filter graph") << Mp4() << "-filter_complex [0:v]reverse[v] -map [v]" << -1.0;
        QTest::newRow("a frame limit") << Mp4() << shipped + " -frames:v 10" << -1.0;
        QTest::newRow("a size limit") << Mp4() << shipped + " -fs 1M" << -1.0;
        QTest::newRow("-shortest") << Mp4() << shipped + " -shortest" << -1.0;
        QTest::newRow("a stream by language") << Mp4() << "-map 0:m:language:eng" << -1.0;
        // No stream is mapped and no codec named, so nothing says which streams the output will
        // hold.
        QTest::newRow("nothing surely kept") << Mp4() << "-f null" << -1.0;
        QTest::newRow("video wanted, none there") << Mp3WithCover() << "-map 0:v:0 -c:v libx264" << -1.0;
    }

    void expectedLength()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, params);
        QFETCH(double, expected);
        // The MP3 without a header is read as the prober reads it: its length estimated.
        const QByteArray errors = source == Mp3WithCover() ? QByteArray("Estimating duration from bitrate\n") : QByteArray();
        const double seconds = ExpectedSeconds(ParseProbeOutput(0, source, errors), SplitWords(params));
        // Any negative number will do as "not judged". Lengths get a tolerance of a millisecond,
        // because the facts hold them as floats and 19.989333 does not survive that exactly as a
        // double.
        if (expected < 0)
            QVERIFY2(seconds < 0, qPrintable(QString::number(seconds)));
        else
            QVERIFY2(std::abs(seconds - expected) < 1e-3, qPrintable(QString::number(seconds)));
    }

    void shortfall_data()
    {
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("output");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut in half") << 20.0 << 9.3 << "the output is 0:09 long, the source 0:20";
        // 0.9 seconds are missing. The allowance is the larger of one second and 2 % of the
        // source, and 2 % of 20 is only 0.4, so the second decides.
        QTest::newRow("within a second") << 20.0 << 19.1 << "";
        // 1.1 seconds are missing, just past the allowance. The message rounds 18.9 to 0:19.
        QTest::newRow("one second over the line") << 20.0 << 18.9 << "the output is 0:19 long, the source 0:20";
        // 2 % of 3600 is 72 seconds, so the 70 missing here pass and the 80 missing in the next
        // row do not.
        QTest::newRow("within 2 % of an hour") << 3600.0 << 3530.0 << "";
        QTest::newRow("beyond 2 % of an hour") << 3600.0 << 3520.0 << "the output is 58:40 long, the source 1:00:00";
        QTest::newRow("longer is no shortfall") << 20.0 << 25.0 << "";
        // A negative length on either side means there is nothing to compare, and the reason stays
        // empty.
        QTest::newRow("output length unknown") << 20.0 << -1.0 << "";
        QTest::newRow("source length unknown") << -1.0 << 3.0 << "";
    }

    void shortfall()
    {
        QFETCH(double, expected);
        QFETCH(double, output);
        QFETCH(QString, reason);
        QCOMPARE(LengthShortfall(expected, output), reason);
    }

    void encoderTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // negative: not a time
        QTest::newRow("seconds") << "90" << 90.0;
        QTest::newRow("fraction") << "1.5" << 1.5;
        QTest::newRow("minutes") << "1:30" << 90.0;
        // Each colon moves the parts before it up by a factor of 60: 1 * 3600 + 0 * 60 + 1.5. Only
        // the last part has a fraction here.
        QTest::newRow("hours") << "01:00:01.5" << 3601.5;
        QTest::newRow("milliseconds") << "1500ms" << 1.5;
        QTest::newRow("microseconds") << "250000us" << 0.25;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("words") << "soon" << -1.0;
        // Hours, minutes and seconds are the most a time can have; a fourth part makes the whole
        // text invalid.
        QTest::newRow("too many parts") << "1:2:3:4" << -1.0;
    }

    void encoderTimes()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        double parsed = -1;
        const bool ok = ParseEncoderTime(text, parsed);
        // The sign of the expected value says whether parsing should succeed. After a failure the
        // content of parsed is not looked at.
        QCOMPARE(ok, seconds >= 0);
        if (ok)
            QCOMPARE(parsed, seconds);
    }
};

QTEST_MAIN(TestMediaFacts)
#include "tst_mediafacts.moc"
