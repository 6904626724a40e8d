// The user's settings over the shipped profiles, with the real encoder on
// clips made here: every quality step of every profile is a valid command,
// files get smaller down the scale, pictures fit the lines chosen, and the
// extra words that would read or write elsewhere are refused.
#include "core/DosCommand.h"
#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/mediafacts.h"
#include "support/fixtures.h"

#include <QtTest>

#include <memory>

// The slots share the clips and the catalogue made by initTestCase and only read them. Their
// outputs go into the same folder under names used again and again, which works because the tests
// run one after another and the encoder is told to overwrite.
class TestProfileOptions : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    // Filled in initTestCase, which Qt Test runs before the data functions; qualityScale_data
    // needs it to make its rows.
    std::unique_ptr<TCommandManager> FCatalogue;

    // An empty name gives the folder of the clips itself, which is how initTestCase creates it.
    QString In(const QString& name) const { return FFolder.FilePath(QStringLiteral("in/") + name); }

    // True only if the encoder started, ended by itself within five minutes and returned 0. The
    // log level keeps stderr to real errors, so what lands in errors can go straight into a failed
    // test's message.
    static bool Run(const QStringList& arguments, QString* errors = nullptr)
    {
        QProcess ffmpeg;
        // -y is needed because output names repeat between rows, and -nostdin keeps the encoder
        // from waiting for an answer nobody gives.
        ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
        const bool ok = ffmpeg.waitForFinished(300000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
        if (errors)
            *errors = QString::fromLocal8Bit(ffmpeg.readAllStandardError()).trimmed();
        return ok;
    }

    // Converts Source with the profile's parameters as the runner passes them.
    bool Convert(const QString& source, const QString& params, const QString& output, QString* errors)
    {
        // The list starts with the encoder's own path, as a full command line. Run names the
        // program itself, so that first word has to go or it would be taken for an argument.
        QStringList arguments = EncoderArguments(QStringLiteral(CLIPMILL_FFMPEG), source, params, output, true);
        arguments.removeFirst();
        return Run(arguments, errors);
    }

    // Reads an output back through the program's own prober arguments and parser, so the checks
    // see the facts as the program would.
    static TMediaFacts Probe(const QString& path)
    {
        QProcess probe;
        probe.start(QStringLiteral(CLIPMILL_FFPROBE), ProbeArguments(path));
        probe.waitForFinished(60000);
        const QByteArray json = probe.readAllStandardOutput();
        return ParseProbeOutput(probe.exitCode(), json, probe.readAllStandardError());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(In({})));
        FCatalogue = std::make_unique<TCommandManager>();
        FCatalogue->LoadProfiles(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"));
        // Guards against a catalogue that loaded little or nothing: with no formats, the tests
        // that loop over them would pass without checking anything.
        QVERIFY(FCatalogue->Formats().size() > 20);
        // Noise in picture and sound, so that every encoder has bits to save.
        QVERIFY(Run({"-f", "lavfi", "-i", "testsrc2=size=192x144:rate=25:duration=2,noise=alls=30:allf=t", "-f", "lavfi", "-i",
            "anoisesrc=duration=2:color=pink:amplitude=0.3", "-c:v", "libx264", "-qp", "0", "-c:a", "pcm_s16le", In("noisy.mkv")}));
        // Both sides are odd, and the rate is not a whole number, for the rounding and the rate
        // checks in pictureSizeAndRate.
        QVERIFY(Run({"-f", "lavfi", "-i", "testsrc2=size=321x241:rate=30000/1001:duration=1", "-c:v", "libx264", In("odd.mp4")}));
        QVERIFY(Run({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=50:duration=1", "-c:v", "libx264", In("wide.mp4")}));
        QVERIFY(Run({"-f", "lavfi", "-i", "testsrc2=size=720x1280:rate=30:duration=1", "-c:v", "libx264", In("portrait.mp4")}));
    }

    // Each profile that has a quality: all five steps are commands the
    // encoder takes, and the file shrinks from the best step to the smallest.
    void qualityScale_data()
    {
        QTest::addColumn<int>("format");
        // One row per profile, named after it, so a new profile is tested without a change here.
        for (int format = 0; format < FCatalogue->Formats().size(); ++format)
            QTest::newRow(qPrintable(FCatalogue->Formats()[format])) << format;
    }
    void qualityScale()
    {
        QFETCH(int, format);
        const QString base = FCatalogue->GetParams(format);
        // The profile's own parameters decide whether a quality can be set, not a list kept in
        // this test.
        if (!ScopeOf(base).Quality) {
            // Lossless, a copy or a palette picture: nothing to scale, and
            // the settings leave the profile as it is.
            TProfileSettings smaller;
            smaller.Quality = -2;
            // Compared word by word, so a difference in spacing alone does not count as a change.
            QCOMPARE(SplitWords(ApplySettings(base, smaller)), SplitWords(base));
            return;
        }
        // larger holds the size of the step before, best that of the first step; -1 means not yet
        // known.
        qint64 larger = -1;
        qint64 best = -1;
        // From the best quality down, so each file is compared with the one a step better.
        for (int quality = 2; quality >= -2; --quality) {
            TProfileSettings settings;
            settings.Quality = quality;
            const QString params = ApplySettings(base, settings);
            // The 2 is added to keep the minus sign out of the name: quality 2 writes q4, quality
            // -2 writes q0.
            const QString output = FFolder.FilePath(QStringLiteral("q%1.%2").arg(quality + 2).arg(FCatalogue->GetExt(format)));
            QString errors;
            QVERIFY2(Convert(In("noisy.mkv"), params, output, &errors), qPrintable(params + "\n" + errors));
            const qint64 size = QFileInfo(output).size();
            QVERIFY2(size > 0, qPrintable(params));
            // Equal sizes pass, because two neighbouring steps may come to the same result for
            // some encoder.
            if (larger >= 0)
                QVERIFY2(size <= larger,
                    qPrintable(
                        QStringLiteral("quality %1: %2 bytes, one step better: %3 (%4)").arg(quality).arg(size).arg(larger).arg(params)));
            if (best < 0)
                best = size;
            larger = size;
        }
        // Since equal steps pass above, a scale that changes nothing would get through. The
        // smallest file must therefore be below 80 % of the best: with 100000 bytes at the top,
        // under 80000 at the bottom.
        QVERIFY2(larger < best * 0.8, qPrintable(QStringLiteral("smallest %1 bytes, best %2").arg(larger).arg(best)));
    }

    // Fit inside, keep the aspect and the orientation, never enlarge, even
    // sides; never more frames than the source has.
    void pictureSizeAndRate_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("fps");
        // 321x241 becomes 320x240 by rounding down to even sides, though the limit is far above
        // it. The chosen 60 is a ceiling, so the source's 29.97 stays.
        QTest::newRow("odd size, never enlarged, 29.97 kept under 60") << "odd.mp4" << 1080 << 60 << 320 << 240 << 30000 / 1001.0;
        QTest::newRow("odd size into 360 lines: fits already") << "odd.mp4" << 360 << 24 << 320 << 240 << 24.0;
        // 1280 * 480 / 720 is 853.33, which goes down to the even 852.
        QTest::newRow("720p into 480 lines") << "wide.mp4" << 480 << 25 << 852 << 480 << 25.0;
        // 0 lines means no limit on the size; only the rate changes.
        QTest::newRow("720p as the source, 50 to 30") << "wide.mp4" << 0 << 30 << 1280 << 720 << 30.0;
        // The lines limit the shorter side. In a portrait that is the width: 720 becomes 480, and
        // 1280 becomes 853.33 and then 852. A rate of 0 keeps the source's 30.
        QTest::newRow("portrait into 480 lines stays portrait") << "portrait.mp4" << 480 << 0 << 480 << 852 << 30.0;
    }
    void pictureSizeAndRate()
    {
        QFETCH(QString, source);
        QFETCH(int, lines);
        QFETCH(int, rate);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, fps);
        TProfileSettings settings;
        settings.Lines = lines;
        settings.FrameRate = rate;
        // The first profile in the catalogue serves as the video profile here and in audioChoices,
        // so it has to stay one that has a picture and can be scaled.
        const QString params = ApplySettings(FCatalogue->GetParams(0), settings);
        const QString output = FFolder.FilePath(QStringLiteral("size.mp4"));
        QString errors;
        QVERIFY2(Convert(In(source), params, output, &errors), qPrintable(params + "\n" + errors));
        const TMediaFacts facts = Probe(output);
        QCOMPARE(int(facts.Width), width);
        QCOMPARE(int(facts.Height), height);
        // The tolerance of 0.01 allows for rounding but still tells 29.97 from 30, which are 0.03
        // apart.
        QVERIFY2(qAbs(facts.FrameRate - fps) < 0.01, qPrintable(QString::number(facts.FrameRate)));
    }

    // The audio choices: a bitrate in place of the profile's, or no audio
    // at all, and the output judged by its video alone.
    void audioChoices()
    {
        TProfileSettings settings;
        settings.AudioKbps = 96;
        const QStringList rated = SplitWords(ApplySettings(FCatalogue->GetParams(FCatalogue->Formats().indexOf("MP3 audio")), settings));
        // The profile sets its audio by quality; a bitrate has to take that option's place, not
        // stand beside it.
        QVERIFY(!rated.contains("-q:a"));
        // Takes the option and the word after it, so the value is checked where the encoder will
        // read it.
        QCOMPARE(rated.mid(rated.indexOf("-b:a"), 2), (QStringList{"-b:a", "96k"}));

        // A special value of the same field, so a bitrate and no audio can never be chosen
        // together.
        settings.AudioKbps = TProfileSettings::NoAudio;
        const QString silent = ApplySettings(FCatalogue->GetParams(0), settings);
        const QString output = FFolder.FilePath(QStringLiteral("silent.mp4"));
        QString errors;
        QVERIFY2(Convert(In("noisy.mkv"), silent, output, &errors), qPrintable(silent + "\n" + errors));
        const TMediaFacts facts = Probe(output);
        QVERIFY(facts.HasVideo());
        QVERIFY(!facts.HasAudio());
        // The audio stream's mapping must go from the command as well, not just be overruled by
        // another option.
        QVERIFY(!SplitWords(silent).contains("0:a:0?"));
        // An audio profile cannot lose its audio.
        QVERIFY(!ScopeOf(FCatalogue->GetParams(FCatalogue->Formats().indexOf("MP3 audio"))).NoAudio);
    }

    // Speed moves the preset one step either way, for each encoder its own.
    void speed_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        // Negative speed means faster and positive means smaller, so -1 goes from medium to fast.
        QTest::newRow("x264 faster") << "-c:v libx264 -preset medium" << -1 << "-preset"
                                     << "fast";
        QTest::newRow("x265 smaller") << "-c:v libx265 -preset medium" << 1 << "-preset"
                                      << "slow";
        // Without a preset the step starts from medium, the encoder's default, and the option is
        // added.
        QTest::newRow("x264 no preset given") << "-c:v libx264" << 1 << "-preset"
                                              << "slow";
        // At the end of the scale the step is held, not wrapped round or turned into an unknown
        // name.
        QTest::newRow("x264 slowest stays") << "-c:v libx264 -preset veryslow" << 1 << "-preset"
                                            << "veryslow";
        // For this encoder a higher number is faster, so going faster raises 2 to 3.
        QTest::newRow("VP9 faster") << "-c:v libvpx-vp9 -cpu-used 2" << -1 << "-cpu-used"
                                    << "3";
        // Numbers run the same way here, but one step is two presets: 8 to 6.
        QTest::newRow("AV1 smaller") << "-c:v libsvtav1 -preset 8" << 1 << "-preset"
                                     << "6";
    }
    void speed()
    {
        QFETCH(QString, base);
        QFETCH(int, speed);
        QFETCH(QString, option);
        QFETCH(QString, value);
        TProfileSettings settings;
        settings.Speed = speed;
        const QStringList words = SplitWords(ApplySettings(base, settings));
        // The option must occur once: a changed preset replaces the old one and is not appended
        // after it.
        QCOMPARE(words.count(option), 1);
        QCOMPARE(words.value(words.indexOf(option) + 1), value);
    }

    void refusedWords_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("named"); // empty: allowed
        QTest::newRow("tune and rate limits") << "-tune film -maxrate 2M -bufsize 4M"
                                              << "";
        // -1.5 starts with a dash but is the value of -itsoffset, and -an takes no value. The
        // quotes keep "title=My film" one word; split at the space, "film" would look like an
        // output file.
        QTest::newRow("flags and a negative value") << "-an -itsoffset -1.5 -metadata 'title=My film'"
                                                    << "";
        QTest::newRow("a filter") << "-vf 'hflip,eq=contrast=1.2'"
                                  << "";
        QTest::newRow("another input") << "-i /etc/passwd"
                                       << "\"-i\"";
        QTest::newRow("overwrite") << "-crf 20 -y"
                                   << "\"-y\"";
        QTest::newRow("never overwrite") << "-n"
                                         << "\"-n\"";
        // libx264 belongs to -c:v, but no option claims the path after it, and the encoder takes
        // such a word as another output to write.
        QTest::newRow("a second output") << "-c:v libx264 /tmp/copy.mp4"
                                         << "\"/tmp/copy.mp4\"";
        QTest::newRow("a file to write") << "-passlogfile /tmp/log"
                                         << "\"-passlogfile\"";
        // The option itself is allowed, as the hflip row shows, so the filter text has to be
        // searched for filters that open files.
        QTest::newRow("a filter that reads a file") << "-vf movie=/etc/x.png,overlay"
                                                    << "movie=";
    }
    void refusedWords()
    {
        QFETCH(QString, extra);
        QFETCH(QString, named);
        // An empty answer means all words are accepted; otherwise the text quotes what was
        // refused, and the test looks for that part only, leaving the wording free.
        const QString refused = RefusedWord(SplitWords(extra));
        if (named.isEmpty())
            QVERIFY2(refused.isEmpty(), qPrintable(refused));
        else
            QVERIFY2(refused.contains(named), qPrintable(refused));
        // The shipped profiles pass the same check as the user's.
        for (int format = 0; format < FCatalogue->Formats().size(); ++format)
            QVERIFY2(RefusedWord(SplitWords(FCatalogue->GetParams(format))).isEmpty(), qPrintable(FCatalogue->Formats()[format]));
    }
};

// Starts only a core application, so the tests need no display.
QTEST_GUILESS_MAIN(TestProfileOptions)
#include "tst_profileoptions.moc"
