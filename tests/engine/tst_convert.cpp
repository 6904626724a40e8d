/*
 * Converts short generated clips with a real ffmpeg through the queue runner and checks the item
 * statuses and the files that come out. AddItem puts a record in the queue, the view carries it
 * into the tree, Run starts GCommand on that tree and reads the statuses back from its nodes. The
 * program folder and the profile catalogue last for the whole run, while tree, queue, view and
 * runner are rebuilt around every test. Because the folder is shared, tests use clip names of
 * their own so that outputs do not collide. The last test leaves the queue out and drives
 * TDosCommand directly.
 */
#include "core/DosCommand.h"
#include "core/commandManager.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

// The runner with the real encoder and the shipped profiles, on clips made
// here, one of every type that Add Files offers.
class TestConvert : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    // GCommand and FView both work on this tree, so it is created before them and released after
    // them.
    std::unique_ptr<TVirtualStringTree> FTree;
    std::unique_ptr<TQueue> FQueue;
    std::unique_ptr<TQueueView> FView;
    // Gets one entry per finished queue, true if it was stopped. It is not cleared between tests,
    // so waits compare its size with an earlier one.
    std::vector<bool> FDone;

    QString Folder() const { return FFolder.Path(); }
    QString Source(const QString& name) const { return Folder() + QStringLiteral("in/") + name; }
    // Items with an empty SavePath are expected here, in the convert folder below the program
    // folder.
    QString Output(const QString& name) const { return Folder() + QStringLiteral("convert/") + name; }

    // A clip of the given length, 0.4 s by default, and picture size.
    static bool Generate(const QString& path, const QStringList& options, const QString& seconds = QStringLiteral("0.4"),
        const QString& size = QStringLiteral("96x64"))
    {
        // Two synthetic inputs, a test picture and a 440 Hz tone, so no media has to be shipped.
        // With -y a clip left by an earlier test or data row is replaced without a question.
        QStringList arguments{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "testsrc=size=" + size + ":rate=25:duration=" + seconds, "-f", "lavfi", "-i", "sine=frequency=440:duration=" + seconds,
            "-shortest"};
        // ffmpeg applies options to the file that follows them, so the codec and container options
        // must stand between the inputs and the output path.
        arguments << options << path;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG), arguments);
        // The exit code means something only after a normal exit, hence the check of both. A
        // program that cannot be started, or that needs more than 60 s, also gives false.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    }

    // The first shipped profile that makes files of this extension.
    static int Profile(const char* ext)
    {
        for (int i = 0; i < int(GCommandManager->Formats().size()); ++i)
            if (GCommandManager->GetExt(i) == QLatin1StringView(ext))
                return i;
        // Not a usable index. initTestCase checks the four extensions used here, so the tests can
        // pass the result on unchecked.
        return -1;
    }

    void AddItem(const QString& fileName, int format, const QString& savePath = {})
    {
        TItemData data;
        data.FileName = fileName;
        data.FormatIndex = format;
        data.SavePath = savePath;
        FQueue->Append(data);
    }

    // Runs the queue to its end and returns the statuses in tree order. After a timeout of five
    // minutes the result is empty, which matches no expected list, so the caller's comparison
    // fails.
    std::vector<int> Run()
    {
        const std::size_t before = FDone.size();
        GCommand->StartQueue();
        // qWaitFor keeps the event loop turning, which the runner needs to report its end through
        // OnQueueDone.
        if (!QTest::qWaitFor([&] { return FDone.size() > before; }, 300000))
            return {};
        std::vector<int> statuses;
        for (PVirtualNode node = FTree->GetFirst(); node; node = FTree->GetNext(node))
            statuses.push_back(FTree->GetNodeData<TItemNodeData>(node)->Status);
        return statuses;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(CLIPMILL_FFMPEG)));
        QVERIFY(QDir(Folder()).mkpath(QStringLiteral("in")));
        QVERIFY(FFolder.LinkRealEncoder());
        QVERIFY(FFolder.CopyShippedCatalogue());
        // Created after the catalogue has been copied, so that the shipped profiles are there to
        // be found.
        GCommandManager = new TCommandManager;
        QVERIFY(Profile("mp4") >= 0 && Profile("avi") >= 0 && Profile("mkv") >= 0 && Profile("wmv") >= 0);
    }

    void init()
    {
        FTree = std::make_unique<TVirtualStringTree>();
        FQueue = std::make_unique<TQueue>();
        FView = std::make_unique<TQueueView>(FTree.get(), *FQueue);
        GCommand = new TCommand(FTree.get());
        GCommand->OnQueueDone = [this](TObject*, bool stopped) { FDone.push_back(stopped); };
    }

    // Takes things down in the reverse of init: the runner, then the view that refers to both
    // queue and tree, then these two.
    void cleanup()
    {
        delete GCommand;
        GCommand = nullptr;
        FView.reset();
        FQueue.reset();
        FTree.reset();
    }

    void cleanupTestCase()
    {
        delete GCommandManager;
        GCommandManager = nullptr;
    }

    void everyTypeConverts()
    {
        struct TClip
        {
            QString Type;
            QStringList Options;
        };
        // The container is forced with -f because the extension does not always tell ffmpeg the
        // right one: .mp2, for example, stands for audio alone. The mpv clip is a bare video
        // stream, so it gets no sound.
        const std::vector<TClip> clips{
            {"mpg", {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}},
            {"mpeg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpeg"}},
            {"wmv", {"-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf"}},
            {"avi", {"-c:v", "mpeg4", "-c:a", "libmp3lame", "-f", "avi"}},
            {"vob", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
            {"mov", {"-c:v", "libx264", "-c:a", "aac", "-f", "mov"}},
            {"mp2", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
            {"mpv", {"-c:v", "mpeg2video", "-an", "-f", "mpeg2video"}},
            {"mp4", {"-c:v", "libx264", "-c:a", "aac", "-f", "mp4"}},
            {"flv", {"-c:v", "flv", "-c:a", "libmp3lame", "-f", "flv"}},
        };
        const std::vector<const char*> exts{"mp4", "avi", "mkv", "wmv"};
        QStringList outputs;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const QString name = QStringLiteral("clip_") + clips[i].Type;
            QVERIFY2(Generate(Source(name + '.' + clips[i].Type), clips[i].Options), qPrintable(clips[i].Type));
            // Spreads the four target types over the ten clips: clip 0 (mpg) becomes mp4, clip 3
            // (avi) wmv, clip 4 (vob) mp4 again. The source type in the name keeps clip_mpg.mp4
            // and clip_vob.mp4 apart.
            const char* ext = exts[i % exts.size()];
            AddItem(Source(name + '.' + clips[i].Type), Profile(ext));
            outputs << name + '.' + QLatin1StringView(ext);
        }
        QCOMPARE(Run(), std::vector<int>(clips.size(), isDone));
        for (const QString& output : outputs)
            QVERIFY2(QFileInfo(Output(output)).size() > 0, qPrintable(output));
    }

    void existingOutputsGetNewNames()
    {
        QVERIFY(Generate(Source(QStringLiteral("again.avi")), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}));
        AddItem(Source(QStringLiteral("again.avi")), Profile("mkv"));
        // The same item runs three times, so a finished item is converted again by the next start.
        // Run 1 writes again.mkv, run 2 finds it taken and writes again_2.mkv, and run 3 adds the
        // suffix to that name, giving again_2_2.mkv.
        for (int run = 0; run < 3; ++run)
            QCOMPARE(Run(), std::vector<int>{isDone});
        for (const char* name : {"again.mkv", "again_2.mkv", "again_2_2.mkv"})
            QVERIFY2(QFileInfo(Output(QString::fromLatin1(name))).size() > 0, name);
    }

    void missingOutputFolderFailsTheItem()
    {
        QVERIFY(Generate(Source(QStringLiteral("lost.avi")), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}));
        AddItem(Source(QStringLiteral("lost.avi")), Profile("mp4"), Folder() + QStringLiteral("nowhere/"));
        AddItem(Source(QStringLiteral("lost.avi")), Profile("mp4"));
        // The failed first item must not end the queue: the second, with the same source and the
        // default folder, still converts. The missing folder is not created on the way.
        QCOMPARE(Run(), (std::vector<int>{isFailed, isDone}));
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("nowhere")));
    }

    void oddSourceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << QStringLiteral("my holiday clip.avi");
        QTest::newRow("quotes") << QStringLiteral("say \"cheese\" 'now'.avi");
        QTest::newRow("leading minus") << QStringLiteral("-y.avi");
        QTest::newRow("colon") << QStringLiteral("file:part.avi");
        QTest::newRow("non-ASCII letters") << QStringLiteral("Übung ñandú ÆØÅ.avi");
    }

    void oddSourceNames()
    {
        QFETCH(QString, name);
        QVERIFY(Generate(Source(QStringLiteral("plain.avi")), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}));
        // QFile::copy refuses to replace an existing file, so an old copy goes first. The clip is
        // made under a plain name, which leaves the odd name to the runner alone.
        QFile::remove(Source(name));
        QVERIFY(QFile::copy(Source(QStringLiteral("plain.avi")), Source(name)));
        AddItem(Source(name), Profile("mp4"));
        QCOMPARE(Run(), std::vector<int>{isDone});
        // Dropping four characters removes ".avi", so "-y.avi" is expected as "-y.mp4".
        QVERIFY(QFileInfo(Output(name.chopped(4) + QStringLiteral(".mp4"))).size() > 0);
    }

    // A full disk, here a file-size limit that the encoder inherits: writes
    // fail while the encoder may still end with exit code 0.
    void fullDiskFailsTheItemAndLeavesNoFile()
    {
        // Made before the limit is set, because the clip itself would not fit into 4096 bytes.
        QVERIFY(Generate(Source(QStringLiteral("big.avi")), {"-c:v", "mpeg4", "-q:v", "1", "-c:a", "libmp3lame"}));
        AddItem(Source(QStringLiteral("big.avi")), Profile("avi"));
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        rlimit small = saved;
        small.rlim_cur = 4096;
        // Going over the limit raises SIGXFSZ, which by default kills the process. Ignored, a
        // disposition that child processes inherit, it lets the write fail with an error instead,
        // as on a full disk.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        // A failing QCOMPARE returns from the function at once, so a scope guard puts limit and
        // handler back for the tests that follow.
        const auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, oldHandler);
        });
        const std::vector<int> statuses = Run();
        QCOMPARE(statuses, std::vector<int>{isFailed});
        QVERIFY(!QFileInfo::exists(Output(QStringLiteral("big.avi"))));
    }

    void stopDuringARealEncodeLeavesNoFile()
    {
        // Long and large enough that the encoder is still at work when stopped.
        QVERIFY(Generate(
            Source(QStringLiteral("long.avi")), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, QStringLiteral("60"), QStringLiteral("1280x720")));
        AddItem(Source(QStringLiteral("long.avi")), Profile("mp4"));
        AddItem(Source(QStringLiteral("a.avi")), Profile("mp4"));
        const std::size_t before = FDone.size();
        GCommand->StartQueue();
        // An output with bytes in it proves that the encoder is writing, so the stop hits a
        // running conversion.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Output(QStringLiteral("long.mp4"))).size() > 0, 60000);
        GCommand->StopQueue();
        QTRY_VERIFY_WITH_TIMEOUT(FDone.size() > before, 60000);
        QCOMPARE(FDone.back(), true);
        // The part written before the stop has to be gone, not left looking like a finished video.
        QVERIFY(!QFileInfo::exists(Output(QStringLiteral("long.mp4"))));
    }

    void overwriteQuestionEndsTheEncoder()
    {
        // Whatever puts a file in the way after the name was chosen, the
        // encoder's question is answered by its input's end, not waited on.
        QVERIFY(Generate(Source(QStringLiteral("ask.avi")), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}));
        QVERIFY(Generate(Output(QStringLiteral("taken.avi")), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}));
        TDosCommand process;
        std::vector<std::uint32_t> codes;
        std::string lines;
        process.OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
            if (type == otEntireLine)
                lines += line + '\n';
        };
        process.OnTerminated = [&](TObject*, std::uint32_t code) { codes.push_back(code); };
        process.CommandLine = "ffmpeg -i ask.avi taken.avi";
        // There is no -y among the arguments, so the encoder asks before it replaces taken.avi,
        // which was made just above.
        process.Arguments = {CLIPMILL_FFMPEG, "-i", Source(QStringLiteral("ask.avi")), Output(QStringLiteral("taken.avi"))};
        process.Execute();
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), size_t(1), 60000);
        QVERIFY(codes[0] != 0);
        QVERIFY2(lines.find("Not overwriting") != std::string::npos, lines.c_str());
    }
};

// A class with Q_OBJECT in a .cpp needs its moc output included below it, or the meta-object is
// missing at link time.
QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
