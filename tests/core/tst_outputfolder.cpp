/*
 * Runs DefaultOutputFolder against throwaway program and home folders and checks which folder it
 * picks and that the folder then exists. The choice depends on process-wide state: HOME,
 * XDG_CONFIG_HOME and the program folder override. Each test sets these before the call, and
 * cleanup puts them back afterwards, so no test sees another's folders. The order of preference
 * checked is a writable convert folder, then the videos folder named in user-dirs.dirs, then
 * Videos in the home folder.
 */
#include "core/conversion.h"
#include "core/outputfolder.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Where items without a folder of their own go: beside the program where the
// user may write, else into the user's videos folder.
class TestOutputFolder : public QObject
{
    Q_OBJECT

    QByteArray FHome;
    // Null when the variable was not set at all, which cleanup tells apart from one set to an
    // empty value.
    QByteArray FConfig;

private Q_SLOTS:
    // Runs once before the tests, while the environment is still the caller's own.
    void initTestCase()
    {
        FHome = qgetenv("HOME");
        FConfig = qgetenv("XDG_CONFIG_HOME");
    }

    // Runs after every data row, also after one that failed or was skipped, so an early return
    // from a test leaves nothing behind.
    void cleanup()
    {
        qputenv("HOME", FHome);
        if (FConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", FConfig);
        // The folder set by a test is a temporary one, deleted when that test returns, so it must
        // not stay in force.
        SetProgramFolderForTesting(QString());
    }

    void defaultFolder_data()
    {
        QTest::addColumn<QString>("convert"); // beside the program: "writable", "read-only", "file" or "none"
        QTest::addColumn<QByteArray>("userDirs"); // ~/.config/user-dirs.dirs; null: no such file
        QTest::addColumn<QString>("expected"); // "@" the program folder, "~" the home folder

        QTest::newRow("convert/ the user may write to") << "writable" << QByteArray() << "@convert/";
        // A writable convert folder wins although a videos folder is configured.
        QTest::newRow("even with a videos folder") << "writable" << QByteArray("XDG_VIDEOS_DIR=\"$HOME/Filme\"\n") << "@convert/";
        QTest::newRow("convert/ the user may not write to") << "read-only" << QByteArray() << "~/Videos/Clipmill/";
        QTest::newRow("a file named convert") << "file" << QByteArray() << "~/Videos/Clipmill/";
        QTest::newRow("no convert/, no user-dirs.dirs") << "none" << QByteArray() << "~/Videos/Clipmill/";
        QTest::newRow("the videos folder of user-dirs.dirs")
            << "none"
            << QByteArray("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n")
            << "~/Filme/Clipmill/";
        // "@" is replaced in the file's text too, giving an absolute path inside the temporary
        // program folder. The test thus never writes to a fixed place on the machine.
        QTest::newRow("an absolute videos folder") << "none" << QByteArray("XDG_VIDEOS_DIR=\"@videos\"\n") << "@videos/Clipmill/";
        QTest::newRow("a file without the videos folder")
            << "none" << QByteArray("XDG_MUSIC_DIR=\"$HOME/Musik\"\n") << "~/Videos/Clipmill/";
        // A folder set to the home folder itself is how user-dirs.dirs marks it as disabled. It
        // must not put the output straight into the home folder.
        QTest::newRow("the videos folder turned off") << "none" << QByteArray("XDG_VIDEOS_DIR=\"$HOME/\"\n") << "~/Videos/Clipmill/";
        // Only absolute paths and those starting with $HOME count; a relative one is ignored and
        // the fallback used.
        QTest::newRow("a relative videos folder") << "none" << QByteArray("XDG_VIDEOS_DIR=\"Filme\"\n") << "~/Videos/Clipmill/";
    }

    void defaultFolder()
    {
        QFETCH(QString, convert);
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, expected);
        // Permission bits do not stop the superuser, so the read-only folder would count as
        // writable and the row would fail.
        if (convert == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("the superuser may write into any folder");

        QTemporaryDir program, home;
        QVERIFY(program.isValid() && home.isValid());
        SetProgramFolderForTesting(program.path());
        // The temporary QFile creates an empty file and closes it at the end of the statement, so
        // the name is taken by something that is not a folder.
        if (convert == QLatin1String("file"))
            QVERIFY(QFile(program.filePath(QStringLiteral("convert"))).open(QIODevice::WriteOnly));
        else if (convert != QLatin1String("none"))
            QVERIFY(QDir(program.path()).mkdir(QStringLiteral("convert")));
        // Owner read and search rights without the write right: the folder can be entered but
        // nothing created in it.
        if (convert == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(program.filePath(QStringLiteral("convert")), QFile::ReadOwner | QFile::ExeOwner));
        qputenv("HOME", QFile::encodeName(home.path()));
        // Without this, a value from the caller's environment would send the lookup past the
        // .config folder made below.
        qunsetenv("XDG_CONFIG_HOME");
        if (!userDirs.isNull()) {
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
            QFile file(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed, and its buffer written out, when it goes out of scope at the end
            // of this block, before DefaultOutputFolder reads it.
            file.write(userDirs.replace("@", QByteArray(QFile::encodeName(program.path()) + '/')));
        }

        const QString folder = DefaultOutputFolder();
        QCOMPARE(
            folder, QString(expected).replace(QLatin1Char('@'), program.path() + QLatin1Char('/')).replace(QLatin1Char('~'), home.path()));
        // Made when missing, and the folder an item without its own goes to.
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(OutputFolderOf(QString()), folder);
    }

    // XDG_CONFIG_HOME moves user-dirs.dirs with the rest of the settings.
    void userDirsFollowTheConfigFolder()
    {
        // The program folder has no convert in it, so the choice falls through to the videos
        // folder.
        QTemporaryDir program, home, config;
        QVERIFY(program.isValid() && home.isValid() && config.isValid());
        SetProgramFolderForTesting(program.path());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QFile file(config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n");
        // The file object lives on to the end of the test, so it has to be closed here for its
        // text to be on disk when it is read. The accented name also checks that the text is taken
        // as UTF-8.
        file.close();
        QCOMPARE(DefaultOutputFolder(), home.path() + QStringLiteral("/Vidéos/Clipmill/"));
    }
};

QTEST_MAIN(TestOutputFolder)
#include "tst_outputfolder.moc"
