#include "core/DosCommand.h"
#include "core/commandManager.h"
#include "core/itemconversion.h"
#include "core/overwriteManager.h"
#include "support/fixtures.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(TItemState)

namespace {
// What the fake encoder does depends on the source's name; like the real
// one it writes over an existing output only when given -y.
const QByteArray FakeEncoder = R"sh(#!/bin/sh
src=$2
for out; do :; done
case " $* " in *" -y "*) ;; *) set -C;; esac
case "$src" in
  *bad*) echo part > "$out"; echo "$src: Invalid data found when processing input"; exit 1 ;;
  *slow*) echo part > "$out"; exec sleep 600 ;;
  *swap*) echo theirs > "$out.new"; mv "$out.new" "$out"; exit 1 ;;
  *replaced*) cat "$src" > "$out"; echo theirs > "$out.new"; mv "$out.new" "$out"; exit 0 ;;
esac
cat "$src" > "$out" || exit 1
)sh";

const QByteArray Catalogue = "<profiles><profile><format>Copy</format><params>-c copy</params><ext>mp4</ext></profile></profiles>";
} // namespace

// One item's conversion as both runners use it: from the catalogue entry to
// the verdict, the reason and what is left on the disk.
class TestItemConversion : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    std::unique_ptr<TCommandManager> FCatalogue;

    QString Convert(const QString& name) const { return FFolder.FilePath(QStringLiteral("convert/") + name); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    struct TRun
    {
        TDosCommand Process;
        TItemConversion Conversion;
        int Ended = 0;
        explicit TRun(TOverwriteManager& names)
            : Conversion(Process, names)
        {
            Conversion.OnEnded = [this](TObject*, std::uint32_t) { ++Ended; };
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.WriteEncoder(FakeEncoder));
        QVERIFY(FFolder.WriteCatalogue(Catalogue));
        for (const char* name : {"ok.avi", "bad.avi", "slow.avi", "swap.avi", "replaced.avi"})
            QVERIFY(FFolder.Write(QStringLiteral("in/") + QLatin1String(name), "SOURCE"));
        FCatalogue = std::make_unique<TCommandManager>();
    }

    void init()
    {
        const QDir convert(FFolder.FilePath(QStringLiteral("convert")));
        for (const QString& name : convert.entryList(QDir::Files))
            QFile::remove(convert.filePath(name));
    }

    void itemEnds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<TItemState>("state");
        QTest::addColumn<QString>("reason"); // the start of it
        QTest::addColumn<QStringList>("left"); // in convert/ afterwards
        QTest::newRow("converted") << "ok.avi" << 0 << false << TItemState::Done << QString() << QStringList{"ok.mp4"};
        QTest::newRow("failed") << "bad.avi" << 0 << false << TItemState::Failed << FFolder.FilePath("in/bad.avi") + ": Invalid data"
                                << QStringList{};
        QTest::newRow("stopped") << "slow.avi" << 0 << true << TItemState::Stopped << "Stopped" << QStringList{};
        QTest::newRow("unknown format") << "ok.avi" << 7 << false << TItemState::Failed
                                        << "no format 7 in the format catalogue " + FFolder.FilePath("command") << QStringList{};
        // The encoder failed after something else took the name's place:
        // that file is not ours to remove.
        QTest::newRow("claim replaced") << "swap.avi" << 0 << false << TItemState::Failed << QString() << QStringList{"swap.mp4"};
        // The encoder ended well, but the file under the name is another's:
        // not done, and not removed.
        QTest::newRow("output replaced, encoder fine") << "replaced.avi" << 0 << false << TItemState::Failed
                                                       << "the output was replaced during the conversion" << QStringList{"replaced.mp4"};
    }

    void itemEnds()
    {
        QFETCH(QString, source);
        QFETCH(int, format);
        QFETCH(bool, stop);
        QFETCH(TItemState, state);
        QFETCH(QString, reason);
        QFETCH(QStringList, left);
        TOverwriteManager names;
        TRun run(names);
        run.Conversion.Start(FCatalogue.get(), FFolder.FilePath(QStringLiteral("in/") + source), format, QString());
        QVERIFY(run.Conversion.Running());
        QCOMPARE(run.Ended, 0); // never from inside Start
        if (stop) {
            QTRY_VERIFY(QFileInfo(Convert(QStringLiteral("slow.mp4"))).size() > 0);
            run.Conversion.Stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(run.Ended, 1, 20000);
        WaitForNothingMore();
        QCOMPARE(run.Ended, 1);
        QCOMPARE(run.Conversion.State(), state);
        QVERIFY2(run.Conversion.Reason().startsWith(reason), qPrintable(run.Conversion.Reason()));
        QCOMPARE(run.Conversion.Reason().isEmpty(), state == TItemState::Done);
        QCOMPARE(QDir(FFolder.FilePath(QStringLiteral("convert"))).entryList(QDir::Files), left);
        if (state == TItemState::Done)
            QCOMPARE(Read(Convert(QStringLiteral("ok.mp4"))), QByteArray("SOURCE"));
        // The name is free again for whoever comes next, unless a file has it.
        QCOMPARE(names.UniqueName(Convert(QStringLiteral("x.mp4"))), Convert("x.mp4"));
    }

    // Two conversions that do not know of each other (two programs), and two
    // that reach one folder by two paths (a link), never share a name, and a
    // file that was there before is left as it was.
    void sideBySideNeverShareAName()
    {
        QVERIFY(FFolder.Write(QStringLiteral("convert/slow.mp4"), "OLD"));
        const QString link = FFolder.FilePath(QStringLiteral("link"));
        QFile::remove(link);
        QVERIFY(QFile::link(FFolder.FilePath(QStringLiteral("convert")), link));
        TOverwriteManager shared;
        TOverwriteManager other;
        TRun first(shared);
        TRun second(shared);
        TRun third(other);
        const QString source = FFolder.FilePath(QStringLiteral("in/slow.avi"));
        first.Conversion.Start(FCatalogue.get(), source, 0, QString());
        second.Conversion.Start(FCatalogue.get(), source, 0, link + QLatin1Char('/'));
        third.Conversion.Start(FCatalogue.get(), source, 0, QString());
        const QStringList outputs{first.Conversion.Output(), second.Conversion.Output(), third.Conversion.Output()};
        QCOMPARE(outputs, (QStringList{Convert("slow_2.mp4"), link + "/slow_2_2.mp4", Convert("slow_2_2_2.mp4")}));
        for (TRun* run : {&first, &second, &third})
            run->Conversion.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(first.Ended == 1 && second.Ended == 1 && third.Ended == 1, 20000);
        QCOMPARE(QDir(FFolder.FilePath(QStringLiteral("convert"))).entryList(QDir::Files), QStringList{"slow.mp4"});
        QCOMPARE(Read(Convert(QStringLiteral("slow.mp4"))), QByteArray("OLD"));
        QFile::remove(link);
    }

    // Going away during a run kills the encoder and removes its claim.
    void destroyedDuringARun()
    {
        TOverwriteManager names;
        {
            TRun run(names);
            run.Conversion.Start(FCatalogue.get(), FFolder.FilePath(QStringLiteral("in/slow.avi")), 0, QString());
            QTRY_VERIFY(QFileInfo(Convert(QStringLiteral("slow.mp4"))).size() > 0);
        }
        QVERIFY(!QFileInfo::exists(Convert(QStringLiteral("slow.mp4"))));
    }
};

QTEST_GUILESS_MAIN(TestItemConversion)
#include "tst_itemconversion.moc"
