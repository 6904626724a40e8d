/*
 * Runs the real encoder and prober on short clips that ffmpeg makes in a program folder shared by
 * the whole class. The clips go to its in/ folder, the catalogue turns a format name into an
 * index, and the facts of each source are read before a runner or a check sees the item.
 * Conversions are then judged by status, fail reason and the files left in convert/. Because the
 * folder outlives each test function, files made by one are still there for the next, and anything
 * replaced in bin/ has to be put back.
 */
#include "core/commandManager.h"
#include "core/mediaprober.h"
#include "core/overwriteManager.h"
#include "core/queue.h"
#include "core/queuerunner.h"
#include "core/runcheck.h"
#include "support/fixtures.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

// With the real encoder and prober on clips made here: what each source is,
// an output done only for the whole length, and the check before a run.
class TestWholeLength : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    // Made once in initTestCase, after the catalogue file is in the folder, and used by the tests
    // for format lookups, runs and checks.
    std::unique_ptr<TCommandManager> FCatalogue;

    // An empty name gives the folder itself, "in/", which initTestCase uses to create it.
    QString In(const QString& name) const { return FFolder.FilePath(QStringLiteral("in/") + name); }

    // The caller puts the target path last, where ffmpeg expects its output. With -y a row may
    // make the same file again.
    static bool Make(const QStringList& arguments)
    {
        // A clip that takes more than two minutes counts as failed, and the QProcess destructor
        // then kills the encoder still running.
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    }

    // Gives input arguments only, so lists can be joined: Video(6) + Audio(6) + Audio(12) become
    // inputs 0, 1 and 2, the numbers that -map refers to.
    static QStringList Video(int seconds, const QString& size = QStringLiteral("96x64"))
    {
        // At 25 frames a second, a 20 second clip has 500 frames.
        return {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    }
    static QStringList Audio(int seconds) { return {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)}; }

    // Keeps the first half of a file's bytes, as an interrupted copy does.
    static bool CutInHalf(const QString& path)
    {
        // ReadWrite keeps the content on opening; WriteOnly alone would empty the file before its
        // size is taken.
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2);
    }

    // Gives -1 for a name the catalogue lacks, so callers check for that before they convert.
    int Format(const QString& name) const { return int(FCatalogue->Formats().indexOf(name)); }

    // Converts one item with its facts read first, as both programs do.
    TItemNodeData Convert(const QString& source, int format)
    {
        // The queue lives only in this function, so it is declared before the runner that refers
        // to it, and the result is handed back as a copy. If the run hasn't ended after five
        // minutes, an empty item comes back instead.
        TQueue queue;
        TItemData data;
        data.FileName = source;
        data.FormatIndex = format;
        TItemNodeData& item = queue.Append(data);
        ProbeAndWait({&item}, 1, nullptr);
        TOverwriteManager names;
        TQueueRunner runner(queue, names);
        bool done = false;
        runner.OnQueueDone = [&](TObject*, bool) { done = true; };
        runner.Start(FCatalogue.get(), {0});
        // Waiting this way keeps the event loop turning, which the encoder's process signals need.
        if (!QTest::qWaitFor([&] { return done; }, 300000))
            return {};
        return queue.At(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder is filled before the catalogue object is made. in/ has to be created here
        // because ffmpeg doesn't make missing folders for its output.
        QVERIFY(FFolder.LinkRealEncoder());
        QVERIFY(FFolder.CopyShippedCatalogue());
        QVERIFY(QDir().mkpath(In(QString())));
        FCatalogue = std::make_unique<TCommandManager>();
    }

    void doneOnlyForTheWholeLength_data()
    {
        // The reason column decides three things in the test: the text, the status and whether an
        // output may remain.
        QTest::addColumn<QStringList>("make");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reason"); // a pattern; empty: done

        const QString mp4 = QStringLiteral("MP4 video (H.264/AAC)");
        const QString mp3 = QStringLiteral("MP3 audio");
        // Two separate 20 second inputs, one with a picture and one with sound; each row adds its
        // own codecs and container.
        const QStringList av = Video(20) + Audio(20);
        QTest::newRow("a whole clip") << av + QStringList{"-shortest", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}
                                      << "whole.mp4" << false << mp4 << "";
        // With +faststart the index sits at the front, so the halved file still opens and still
        // claims 20 seconds while much of its data is gone. The pattern leaves the seconds open
        // because the cut is made by bytes, not by time.
        QTest::newRow("a faststart MP4 cut in half")
            << av + QStringList{"-shortest", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-movflags", "+faststart"}
            << "cut.mp4" << true << mp4 << "the output is 0:\\d\\d long, the source 0:20";
        // MPEG-TS has no header that states a total length. The length found for the cut file is
        // that of what is left, so output and source agree and the item is done.
        QTest::newRow("an MPEG-TS cut in half: its own length is short")
            << av + QStringList{"-shortest", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"} << "cut.ts" << true << mp4 << "";
        // Without the Xing header the length of a variable bit rate file can only be estimated,
        // and a rough estimate must not fail a good output.
        QTest::newRow("a VBR MP3 without a header")
            << Audio(20) + QStringList{"-c:a", "libmp3lame", "-q:a", "5", "-write_xing", "0"} << "vbr.mp3" << false << mp3 << "";
        // The picture ends at 6 seconds and the second sound stream at 12. The -map options keep
        // both sound streams, of which ffmpeg would otherwise pick one.
        QTest::newRow("a second audio stream longer than the video") << Video(6) + Audio(6) + Audio(12)
                + QStringList{"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}
                                                                     << "long second audio.mkv" << false << mp4 << "";
        // Timestamps run from about 10 to 30 seconds here, so taking the last timestamp for the
        // length would give 30 instead of 20.
        QTest::newRow("a start other than 0") << av
                + QStringList{"-shortest", "-c:v", "mpeg2video", "-c:a", "mp2", "-output_ts_offset", "10", "-f", "mpegts"}
                                              << "late.ts" << false << mp4 << "";
        // Keeps frames 0 to 124, the first five seconds, and after that each third one, 126 to
        // 498: 125 + 125 = 250 of 500 frames. The length is still 20 seconds, so a length worked
        // out from frame count and rate would be wrong. The backslashes keep the commas from
        // splitting the filter.
        QTest::newRow("a variable frame rate") << Video(20)
                + QStringList{"-vf", "select=not(mod(n\\,3))+lt(t\\,5)", "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast"}
                                               << "vfr.mp4" << false << mp4 << "";
    }

    void doneOnlyForTheWholeLength()
    {
        QFETCH(QStringList, make);
        QFETCH(QString, name);
        QFETCH(bool, cut);
        QFETCH(QString, format);
        QFETCH(QString, reason);
        const QString source = In(name);
        QVERIFY(Make(make + QStringList{source}));
        if (cut)
            QVERIFY(CutInHalf(source));
        QVERIFY(Format(format) >= 0);
        const TItemNodeData item = Convert(source, Format(format));
        // An empty reason makes the pattern "^$", which matches only an empty fail reason.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1$").arg(reason)).match(item.Data.FailReason).hasMatch(),
            qPrintable(item.Data.FailReason));
        QCOMPARE(item.Status, reason.isEmpty() ? isDone : isFailed);
        // A cut output is removed: it was the program's own claim.
        const QString output = FFolder.FilePath(QStringLiteral("convert/") + QFileInfo(name).completeBaseName()
            + (format == QStringLiteral("MP3 audio") ? QStringLiteral(".mp3") : QStringLiteral(".mp4")));
        QCOMPARE(QFileInfo::exists(output), reason.isEmpty());
        // Rows can share an output name, as cut.mp4 and cut.ts both give convert/cut.mp4, so the
        // name is freed for the next row.
        QFile::remove(output);
    }

    void nextItemStartsWhileTheLastIsJudged_data()
    {
        QTest::addColumn<bool>("stop"); // as the second item starts
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("second");
        // In the stopped row below, the second item ends at once while the first still waits for
        // the slow prober, which is why "end 1" comes before "end 0".
        QTest::newRow("to the end") << false << QStringList{"start 0", "start 1", "end 0", "end 1"} << isDone;
        // The first had converted: its judgement goes on and it is done.
        QTest::newRow("stopped while the first is judged") << true << QStringList{"start 0", "start 1", "end 1", "end 0"} << isStopped;
    }

    // One encoder at a time, and the next one starts while the last output's
    // length is still being read (a slow prober here); each item is judged
    // by its own output.
    void nextItemStartsWhileTheLastIsJudged()
    {
        QFETCH(bool, stop);
        QFETCH(QStringList, events);
        QFETCH(int, second);
        TQueue queue;
        for (const char* name : {"first.mp4", "second.mp4"}) {
            QVERIFY(Make(Video(2) + QStringList{"-c:v", "libx264", "-preset", "ultrafast", In(QLatin1StringView(name))}));
            TItemData data;
            data.FileName = In(QLatin1StringView(name));
            data.FormatIndex = Format(QStringLiteral("MKV video (H.264/AAC)"));
            queue.Append(data);
        }
        // The facts are read while the quick prober is still in place. The pointers are taken only
        // after both items have been appended.
        ProbeAndWait({&queue.At(0), &queue.At(1)}, 2, nullptr);
        const QString prober = FFolder.FilePath(QStringLiteral("bin/ffprobe"));
        // Removed rather than overwritten, because writing through a link would change the file it
        // points to.
        QVERIFY(QFile::remove(prober));
        // Set before the slow script is written, so the real prober comes back even when a check
        // below returns early. As it is declared before the runner, it acts only after the runner
        // is gone.
        const auto restore = qScopeGuard([&] {
            QFile::remove(prober);
            QFile::link(QStringLiteral(CLIPMILL_FFPROBE), prober);
        });
        QVERIFY(FFolder.Write(QStringLiteral("bin/ffprobe"), QByteArray("#!/bin/sh\nsleep 2\nexec '" CLIPMILL_FFPROBE "' \"$@\"\n"), true));

        TOverwriteManager names;
        TQueueRunner runner(queue, names);
        QStringList seen;
        std::size_t mostEncoders = 0;
        bool done = false;
        // The encoders are counted at each start, the moment when an overlap would show. Stopping
        // from inside the second start finds the first item converted but not yet judged.
        runner.OnItemStarted = [&](TObject*, std::size_t index) {
            seen << QStringLiteral("start %1").arg(index);
            mostEncoders = std::max(mostEncoders, runner.EncodingCount());
            if (stop && index == 1)
                runner.Stop();
        };
        runner.OnItemEnded = [&](TObject*, std::size_t index, const TItemConversion&) { seen << QStringLiteral("end %1").arg(index); };
        runner.OnQueueDone = [&](TObject*, bool) { done = true; };
        runner.Start(FCatalogue.get(), {0, 1});
        QVERIFY(QTest::qWaitFor([&] { return done; }, 300000));
        QCOMPARE(seen, events);
        // Exactly 1 also shows that the item's own encoder is already counted when its start is
        // reported.
        QCOMPARE(mostEncoders, std::size_t(1));
        QCOMPARE(queue.At(0).Status, isDone);
        QCOMPARE(queue.At(1).Status, second);
    }

    void checkBeforeTheRun_data()
    {
        QTest::addColumn<QStringList>("make"); // empty: a text file
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reason");
        QTest::newRow("audio only against a video format") << Audio(1) + QStringList{"-c:a", "aac"} << "sound.m4a"
                                                           << "MP4 video (H.264/AAC)"
                                                           << "the source has no video, which the format needs";
        QTest::newRow("video only against an audio format")
            << Video(1) + QStringList{"-c:v", "libx264", "-preset", "ultrafast"} << "silent.mp4"
            << "MP3 audio"
            << "the source has no audio, which the format needs";
        // The same 48 pixel clip size is below the limit of 64 that the expected message names.
        QTest::newRow("a small picture against AV1")
            << Video(1, QStringLiteral("48x48")) + QStringList{"-c:v", "libx264", "-preset", "ultrafast"} << "small.mp4"
            << "MKV video (AV1/Opus)" << QString::fromUtf8("the picture is 48\u00D748; the AV1 encoder needs at least 64 pixels each way");
        QTest::newRow("a text file named .mp4") << QStringList() << "text.mp4"
                                                << "MP4 video (H.264/AAC)"
                                                << "Not a video or audio file: Invalid data found when processing input";
        QTest::newRow("a good source") << Video(1) + Audio(1) + QStringList{"-shortest", "-c:v", "libx264", "-preset", "ultrafast"}
                                       << "good.mkv"
                                       << "MP4 video (H.264/AAC)"
                                       << "";
    }

    void checkBeforeTheRun()
    {
        QFETCH(QStringList, make);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, reason);
        const QString source = In(name);
        // An empty argument list means there is nothing to encode, so plain text is stored under a
        // media name.
        if (make.isEmpty())
            QVERIFY(FFolder.Write(QStringLiteral("in/") + name, "just some words\n"));
        else
            QVERIFY(Make(make + QStringList{source}));
        TQueue queue;
        TItemData data;
        data.FileName = source;
        data.FormatIndex = Format(format);
        QVERIFY(data.FormatIndex >= 0);
        ProbeAndWait({&queue.Append(data)}, 1, nullptr);
        const std::vector<TItemProblem> problems = CheckItems(queue, {0}, *FCatalogue);
        // Only the first problem is compared, and no problem at all counts as an empty reason.
        QCOMPARE(problems.empty() ? QString() : problems.front().Reason, reason);
    }

    void checkFindsMissingSourcesAndFolders()
    {
        // The first item names a file that is never made. The second has a good source, but its
        // output folder lies below a regular file, where no folder can exist.
        TQueue queue;
        TItemData gone;
        gone.FileName = In(QStringLiteral("gone.avi"));
        queue.Append(gone);
        TItemData blocked;
        QVERIFY(FFolder.Write(QStringLiteral("in/a file"), "x"));
        QVERIFY(Make(Video(1) + QStringList{"-c:v", "libx264", "-preset", "ultrafast", In(QStringLiteral("b.mp4"))}));
        blocked.FileName = In(QStringLiteral("b.mp4"));
        blocked.SavePath = In(QStringLiteral("a file/under it/"));
        queue.Append(blocked);
        ProbeAndWait({&queue.At(0), &queue.At(1)}, 2, nullptr);
        const std::vector<TItemProblem> problems = CheckItems(queue, {0, 1}, *FCatalogue);
        QCOMPARE(problems.size(), std::size_t(2));
        QCOMPARE(problems[0].Reason, QStringLiteral("the source file is missing"));
        QVERIFY(problems[1].Reason.startsWith(QStringLiteral("the output folder ")));
        // One line break for two problems: it separates the entries and doesn't end the last one.
        QCOMPARE(ProblemList(queue, problems).count(QLatin1Char('\n')), 1);
    }

    // The prober in the background fills every item's facts, newest first.
    // The rows asked for first, then the newest; a removed item is never
    // probed, and a file that is no media says so.
    void proberFillsTheQueue()
    {
        // One clip is encoded and then linked under five names, so all five have the same facts.
        const QString clip = In(QStringLiteral("p.mp4"));
        QVERIFY(Make(Video(1) + Audio(1) + QStringList{"-shortest", "-c:v", "libx264", "-preset", "ultrafast", clip}));
        TQueue queue;
        TMediaProber prober(queue, 1);
        QStringList order;
        prober.OnProbed = [&](TObject*, TItemNodeData& item) { order << QFileInfo(item.Data.FileName).fileName(); };
        {
            // Added at once, as a drop adds them.
            const TQueueUpdate update(queue);
            // The existence check comes first because QFile::link fails on a name that is already
            // there.
            for (int i = 0; i < 5; ++i) {
                TItemData data;
                data.FileName = In(QStringLiteral("p%1.mp4").arg(i));
                QVERIFY(QFile::exists(data.FileName) || QFile::link(clip, data.FileName));
                queue.Append(data);
            }
            // This is the file that the text row of checkBeforeTheRun writes, so that test has to
            // run before this one.
            TItemData text;
            text.FileName = In(QStringLiteral("text.mp4"));
            queue.Append(text);
        }
        // Takes out p2, leaving p0, p1, p3, p4 and text.mp4. Index 1 is therefore still p1 and
        // index 4 is now text.mp4.
        queue.Remove(2);
        prober.Prefer(&queue.At(1));
        QTRY_VERIFY_WITH_TIMEOUT(prober.Idle(), 60000);
        QCOMPARE(order, (QStringList{"p1.mp4", "text.mp4", "p4.mp4", "p3.mp4", "p0.mp4"}));
        QCOMPARE(queue.At(4).Data.Facts.Probe, TMediaFacts::TProbe::NotMedia);
        // The first 18 characters are exactly "0:01 · H.264 96×64"; what follows them is left
        // open.
        for (std::size_t i = 0; i < 4; ++i)
            QCOMPARE(FactsLine(queue.At(i).Data.Facts).left(18), QString::fromUtf8("0:01 \u00B7 H.264 96\u00D764"));
    }
};

// Qt Test runs the slots in the order they are declared, which keeps text.mp4 in place for
// proberFillsTheQueue.
QTEST_MAIN(TestWholeLength)
#include "tst_wholelength.moc"
