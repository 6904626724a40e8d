#include "core/outputrecords.h"
#include "core/overwriteManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// What a killed run leaves: the record of an output it was writing, and the
// unfinished output, which the next start removes only while it is still
// the file that was claimed and unchanged since.
class TestOutputRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;

    QString Records() const { return FDir->filePath(QStringLiteral("state/")); }
    QString Output() const { return FDir->filePath(QStringLiteral("out/clip.mp4")); }

    // A program that claims the output, records it, writes a part and is
    // killed (it ends without a word, as kill -9 ends it).
    void KilledWhileWriting()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            TOverwriteManager names;
            names.SetRecordFolder(Records());
            QString error;
            TOutputClaim claim = names.Claim(Output(), error);
            auto record = TOutputRecord::Make(Records(), claim, QStringLiteral("/v/clip.avi"));
            QFile part(claim.Path);
            part.open(QIODevice::WriteOnly);
            part.write("unfinished");
            part.close();
            ::_exit(record ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    QStringList RecordFiles() const { return QDir(Records()).entryList(QDir::Files); }

private Q_SLOTS:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(Records()));
        QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("out"))));
    }

    void whatAKilledRunLeftGoes_data()
    {
        QTest::addColumn<QString>("after"); // what happened to the output after the kill
        QTest::addColumn<bool>("removed");
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("replaced by another file") << "replace" << false;
        QTest::newRow("written again later") << "later" << false;
        QTest::newRow("removed already") << "remove" << false;
    }

    void whatAKilledRunLeftGoes()
    {
        QFETCH(QString, after);
        QFETCH(bool, removed);
        KilledWhileWriting();
        QCOMPARE(RecordFiles().size(), 1);
        // The kill was a minute ago: the record and the output were last
        // touched then.
        const QDateTime then = QDateTime::currentDateTime().addSecs(-60);
        for (const QString& name : QStringList{Records() + RecordFiles().front(), Output()}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(then, QFileDevice::FileModificationTime));
        }
        if (after == QLatin1String("replace")) {
            QVERIFY(QFile::remove(Output()));
            QFile other(Output());
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("the user's own");
        } else if (after == QLatin1String("later")) {
            QFile file(Output());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
        } else if (after == QLatin1String("remove")) {
            QVERIFY(QFile::remove(Output()));
        }
        const std::vector<TUnfinishedOutput> gone = RemoveUnfinishedOutputs(Records());
        QCOMPARE(gone.size(), std::size_t(removed ? 1 : 0));
        if (removed) {
            QCOMPARE(gone[0].Output, Output());
            QCOMPARE(gone[0].Source, QStringLiteral("/v/clip.avi"));
        }
        QCOMPARE(QFile::exists(Output()), !removed && after != QLatin1String("remove"));
        QCOMPARE(RecordFiles(), QStringList());
    }

    // A record whose program still runs stays, and so does its output; the
    // record goes with the item.
    void aRunningItemIsLeftAlone()
    {
        TOverwriteManager names;
        QString error;
        TOutputClaim claim = names.Claim(Output(), error);
        {
            auto record = TOutputRecord::Make(Records(), claim, QStringLiteral("/v/clip.avi"));
            QVERIFY(record);
            QCOMPARE(RecordFiles().size(), 1);
            QCOMPARE(RemoveUnfinishedOutputs(Records()).size(), std::size_t(0));
            QVERIFY(QFile::exists(Output()));
            QCOMPARE(RecordFiles().size(), 1);
        }
        QCOMPARE(RecordFiles(), QStringList());
        // Without a folder, or a claim, nothing is recorded.
        QVERIFY(!TOutputRecord::Make(QString(), claim, QString()));
        QVERIFY(!TOutputRecord::Make(Records(), TOutputClaim{}, QString()));
    }
};

QTEST_GUILESS_MAIN(TestOutputRecords)
#include "tst_outputrecords.moc"
