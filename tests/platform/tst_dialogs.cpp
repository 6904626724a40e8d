#include "core/exceptions.h"
#include "core/filesize.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseFileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("qtFilters");
        QTest::newRow("video and all files")
            << "All Supported Formats|*.mpg;*.mpeg;*.wmv;*.avi;*.vob;*.mov;*.mp2;*.mpv;*.mp4;*.flv|All Files|*.*"
            << QStringList{"All Supported Formats", "All Files"}
            << QStringList{"All Supported Formats (*.mpg *.mpeg *.wmv *.avi *.vob *.mov *.mp2 *.mpv *.mp4 *.flv)", "All Files (*)"};
        QTest::newRow("description with its own bracket")
            << "Zavo File List File (*.zfl)|*.zfl" << QStringList{"Zavo File List File (*.zfl)"}
            << QStringList{"Zavo File List File (*.zfl) (*.zfl)"};
        QTest::newRow("blanks and empty patterns dropped")
            << "Text| *.txt ;;*.log;|" << QStringList{"Text"} << QStringList{"Text (*.txt *.log)"};
        QTest::newRow("description without patterns") << "Anything" << QStringList{"Anything"} << QStringList{"Anything (*)"};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    }

    void parseFileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, qtFilters);
        QStringList gotDescriptions, gotFilters;
        for (const TFileFilter& entry : ParseFileFilter(filter)) {
            gotDescriptions << entry.Description;
            gotFilters << QtNameFilter(entry);
        }
        QCOMPARE(gotDescriptions, descriptions);
        QCOMPARE(gotFilters, qtFilters);
    }

    void fileDialogSeamAnswersInOrder()
    {
        TFileDialogSeam seam;
        seam.QueueFiles({"/v/a.avi", "/v/b c.mp4"});
        seam.QueueCancel();
        seam.QueueFiles({"/l/list.zfl"}, 2);

        TOpenDialog open;
        open.Filter = "Video|*.avi|All|*.*";
        open.Options |= ofAllowMultiSelect;
        QVERIFY(open.Execute());
        QCOMPARE(open.Files, (std::vector<std::string>{"/v/a.avi", "/v/b c.mp4"}));
        QCOMPARE(open.FileName, std::string("/v/a.avi"));
        QCOMPARE(open.FilterIndex, 1);

        // A cancel keeps what the last confirmed choice left.
        QVERIFY(!open.Execute());
        QCOMPARE(open.FileName, std::string("/v/a.avi"));

        TSaveDialog save;
        QVERIFY(save.Execute());
        QCOMPARE(save.FileName, std::string("/l/list.zfl"));
        QCOMPARE(save.FilterIndex, 2);

        // Nothing queued: the dialog counts as cancelled.
        QVERIFY(!save.Execute());

        QCOMPARE(seam.Calls.size(), size_t(4));
        QCOMPARE(seam.Calls[0].Kind, TFileDialogKind::Open);
        QCOMPARE(seam.Calls[0].Filter, QStringLiteral("Video|*.avi|All|*.*"));
        QCOMPARE(seam.Calls[0].Options, TOpenOptions(ofHideReadOnly | ofEnableSizing | ofAllowMultiSelect));
        QCOMPARE(seam.Calls[2].Kind, TFileDialogKind::Save);
    }

    // The real dialog: the user sees the descriptions only, and gets every
    // chosen file back.
    void realOpenDialog()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.avi", "b.mp4", "c.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TOpenDialog open;
        open.Filter = "All Supported Formats|*.avi;*.mp4|All Files|*.*";
        open.Options |= ofAllowMultiSelect;
        open.InitialDir = dir.path().toStdString();

        QStringList shownFilters;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            mode = dialog->fileMode();
            if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i)
                    shownFilters << combo->itemText(i);
            dialog->selectFile(QStringLiteral("\"a.avi\" \"b.mp4\""));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QVERIFY(open.Execute());
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(shownFilters, (QStringList{"All Supported Formats", "All Files"}));
        QCOMPARE(open.Files.size(), size_t(2));
        QCOMPARE(QString::fromStdString(open.Files[0]), dir.filePath("a.avi"));
        QCOMPARE(QString::fromStdString(open.Files[1]), dir.filePath("b.mp4"));
        QCOMPARE(open.FilterIndex, 1);
    }

    void folderChooserSeam()
    {
        TFolderChooserSeam seam;
        seam.Answers = {"/srv/out", ""};
        QWidget owner;
        QCOMPARE(ChooseFolder(&owner, "Save Directory", ""), std::string("/srv/out"));
        QCOMPARE(ChooseFolder(nullptr, "Save Directory", "/tmp"), std::string());
        QCOMPARE(ChooseFolder(nullptr, "t", ""), std::string()); // queue empty
        QCOMPARE(seam.Calls.size(), size_t(3));
        QCOMPARE(seam.Calls[0].Title, QStringLiteral("Save Directory"));
        QCOMPARE(seam.Calls[0].Owner, &owner);
        QCOMPARE(seam.Calls[1].InitialFolder, QStringLiteral("/tmp"));
    }

    void realFolderChooserOpensOnInitialFolder()
    {
        QTemporaryDir dir;
        QString shownDir;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownDir = dialog->directory().absolutePath();
            dialog->reject();
        });
        QCOMPARE(ChooseFolder(nullptr, "Save Directory", dir.path().toStdString()), std::string());
        QCOMPARE(shownDir, dir.path());
    }

    void openUrlSeam()
    {
        TOpenUrlSeam seam(false);
        QVERIFY(!OpenUrl(QStringLiteral("https://example.invalid/support.html")));
        QCOMPARE(seam.Urls, QStringList{"https://example.invalid/support.html"});
    }

    void modalSeamRunsActionsAndClosesUnansweredForms()
    {
        TModalSeam seam;
        seam.Actions.push_back([](QDialog* d) { d->accept(); });
        seam.Actions.push_back([](QDialog* d) { d->setWindowTitle("left open"); });
        QDialog first, second, third;
        QCOMPARE(ShowModal(&first), int(QDialog::Accepted));
        QCOMPARE(ShowModal(&second), int(QDialog::Rejected));
        QCOMPARE(second.windowTitle(), QStringLiteral("left open"));
        QCOMPARE(ShowModal(&third), int(QDialog::Rejected));
        QCOMPARE(seam.Shown, 3);
    }

    void fileSizeOf()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath("a b.avi");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Sparse: the size is beyond 32 bits without the disk space.
            QVERIFY(f.resize(qint64(5) * 1024 * 1024 * 1024 + 7));
        }
        QCOMPARE(FileSizeOf(big.toStdString()), qint64(5) * 1024 * 1024 * 1024 + 7);
        QCOMPARE(FileSizeOf(dir.path().toStdString()), qint64(0));

        try {
            FileSizeOf(dir.filePath("gone.avi").toStdString());
            QFAIL("no exception");
        } catch (const EOSError& e) {
            QCOMPARE(e.ErrorCode(), ENOENT);
        }
    }

    // The size is the directory entry's own: a symbolic link is not
    // followed, whether its target is a file, a folder or gone.
    void fileSizeOfTakesTheEntryItself_data()
    {
        QTest::addColumn<QString>("target"); // the link's text; empty: a plain file of 7 bytes
        QTest::addColumn<qint64>("size");
        QTest::newRow("plain file") << QString() << qint64(7);
        QTest::newRow("link to a file") << QStringLiteral("data.avi") << qint64(8);
        QTest::newRow("link to a folder") << QStringLiteral("sub") << qint64(3);
        QTest::newRow("dangling link") << QStringLiteral("/gone/for/good.avi") << qint64(18);
    }

    void fileSizeOfTakesTheEntryItself()
    {
        QFETCH(QString, target);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        {
            QFile data(dir.filePath(QStringLiteral("data.avi")));
            QVERIFY(data.open(QIODevice::WriteOnly));
            QCOMPARE(data.write(QByteArray(1000, 'x')), qint64(1000));
        }
        const QString name = dir.filePath(QStringLiteral("entry.avi"));
        if (target.isEmpty()) {
            QFile plain(name);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            QCOMPARE(plain.write("1234567"), qint64(7));
        } else {
            QCOMPARE(::symlink(target.toLocal8Bit().constData(), name.toLocal8Bit().constData()), 0);
        }
        QCOMPARE(FileSizeOf(name.toStdString()), size);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
