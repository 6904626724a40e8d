/*
 * Checks the steps from a source path to an encoder call: splitting paths, choosing the output
 * folder and name, building the arguments and finding a name that is still free. The path and
 * encoder tests compare plain strings and need no such files on disk. The name tests create real
 * files, folders and links in a temporary folder, because a name counts as taken when it is on
 * disk or reserved in the same TOverwriteManager. FFolder serves as the program folder for the
 * paths that depend on it.
 */
#include "core/conversion.h"
#include "core/overwriteManager.h"
#include "core/paths.h"
#include "support/fixtures.h"

#include <QtTest>

#include <string>
#include <vector>

// The path rules and the rules that turn an item into an encoder run.
class TestConversion : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;

private Q_SLOTS:
    void pathRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("changed"); // the extension changed to ".mp4"
        QTest::newRow("plain") << "/in/clip.avi"
                               << "clip.avi"
                               << ".avi"
                               << "/in/clip.mp4";
        // The last dot decides, so "a.b" survives as the stem.
        QTest::newRow("two dots") << "/in/a.b.avi"
                                  << "a.b.avi"
                                  << ".avi"
                                  << "/in/a.b.mp4";
        QTest::newRow("no extension") << "/in/clip"
                                      << "clip"
                                      << ""
                                      << "/in/clip.mp4";
        // A dot before the last separator belongs to the folder. Searching the whole path for the
        // last dot would turn this into "/in/d.mp4".
        QTest::newRow("dot in the folder") << "/in/d.x/clip"
                                           << "clip"
                                           << ""
                                           << "/in/d.x/clip.mp4";
        // A leading dot counts like any other, so the whole name is the extension and changing it
        // leaves no stem.
        QTest::newRow("hidden file") << "/in/.clip"
                                     << ".clip"
                                     << ".clip"
                                     << "/in/.mp4";
        // The lone dot is the extension and is replaced, which is why the result has one dot and
        // not two.
        QTest::newRow("trailing dot") << "/in/clip."
                                      << "clip."
                                      << "."
                                      << "/in/clip.mp4";
        QTest::newRow("no folder") << "clip.avi"
                                   << "clip.avi"
                                   << ".avi"
                                   << "clip.mp4";
        // With an empty name the new extension is simply appended after the separator, and the
        // folder stays as it was.
        QTest::newRow("folder only") << "/in/"
                                     << ""
                                     << ""
                                     << "/in/.mp4";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ".mp4";
        QTest::newRow("not 7-bit") << "/ü/é.ß.avi"
                                   << "é.ß.avi"
                                   << ".avi"
                                   << "/ü/é.ß.mp4";
    }

    void pathRules()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, changed);
        QCOMPARE(ExtractFileName(path), name);
        QCOMPARE(ExtractFileExt(path), ext);
        // The extension is passed with its dot, the form ExtractFileExt returns; OutputNameOf
        // takes it without.
        QCOMPARE(ChangeFileExt(path, QStringLiteral(".mp4")), changed);
    }

    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("withSeparator");
        QTest::newRow("added") << "/out"
                               << "/out/";
        QTest::newRow("kept") << "/out/"
                              << "/out/";
        QTest::newRow("root") << "/"
                              << "/";
        // An empty folder means that none is set. Adding a separator would turn it into "/", the
        // root of the file system.
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }

    void trailingSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, withSeparator);
        QCOMPARE(WithTrailingSeparator(folder), withSeparator);
    }

    void outputFolder_data()
    {
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<QString>("folder"); // "@" stands for the program folder
        QTest::newRow("own folder") << "/own/"
                                    << "/own/";
        QTest::newRow("own folder without separator") << "/own"
                                                      << "/own/";
        // With no folder of the user's own, the output goes to "convert" inside the program
        // folder.
        QTest::newRow("beside the program") << ""
                                            << "@convert/";
    }

    void outputFolder()
    {
        QFETCH(QString, savePath);
        QFETCH(QString, folder);
        // The program folder is known only at run time, so the rows hold a mark for it. Its path
        // already ends with a separator, which is why "convert/" can follow directly.
        QCOMPARE(OutputFolderOf(savePath), QString(folder).replace(QLatin1Char('@'), FFolder.Path()));
    }

    void outputName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        // The result is a bare name: the source's folder is dropped, and OutputFolderOf supplies
        // the new one.
        QTest::newRow("extension replaced") << "/in/talk.wmv"
                                            << "avi"
                                            << "talk.avi";
        QTest::newRow("last extension only") << "/in/a.b.avi"
                                             << "mp4"
                                             << "a.b.mp4";
        QTest::newRow("no extension") << "/in/clip"
                                      << "mp4"
                                      << "clip.mp4";
        QTest::newRow("dot in the folder") << "/in/d.x/clip"
                                           << "mp4"
                                           << "clip.mp4";
        // Quotes, colons, blanks and a leading minus go through unchanged; the name is not escaped
        // at this stage.
        QTest::newRow("odd characters kept") << "/in/-x: \"q\" 'ü'.avi"
                                             << "mp4"
                                             << "-x: \"q\" 'ü'.mp4";
    }

    void outputName()
    {
        QFETCH(QString, source);
        QFETCH(QString, ext);
        QFETCH(QString, name);
        QCOMPARE(OutputNameOf(source, ext), name);
    }

    void encoderRun()
    {
        // Both kinds of quotes hold a blank together, and the double ones open in front of
        // "title", so "title=a b" must become a single argument.
        const QString params = "-c:v copy -metadata \"title=a b\" -x 'c d'";
        // The list begins with the program itself. Quotes have done their work and are gone, and
        // the parameters stand between input and output.
        QCOMPARE(EncoderArguments("/p/bin/ffmpeg", "/in/-x.avi", params, "/out/-x.mp4"),
            (QStringList{"/p/bin/ffmpeg", "-i", "/in/-x.avi", "-c:v", "copy", "-metadata", "title=a b", "-x", "c d", "/out/-x.mp4"}));
        // The same run as one line of text: the three paths are put in double quotes, while the
        // parameters are copied as written, with their own quotes.
        QCOMPARE(EncoderCommandLine("/p/bin/ffmpeg", "/in/-x.avi", params, "/out/-x.mp4"),
            QString("\"/p/bin/ffmpeg\" -i \"/in/-x.avi\" -c:v copy -metadata \"title=a b\" -x 'c d' \"/out/-x.mp4\""));
        QCOMPARE(EncoderPath(), FFolder.Path() + "bin/ffmpeg");
        // A relative name is made absolute, so it cannot pass for an option.
        QCOMPARE(AbsolutePath("/in/a.avi"), QString("/in/a.avi"));
        // The result starts with the current folder and no longer with a minus; without that the
        // encoder would read "-i.avi" as an option.
        QCOMPARE(AbsolutePath("-i.avi"), QDir::current().absoluteFilePath(QStringLiteral("-i.avi")));
    }

    void uniqueName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unique");
        QTest::newRow("free") << QStringList{} << "a.mp4"
                              << "a.mp4";
        QTest::newRow("taken") << QStringList{"a.mp4"} << "a.mp4"
                               << "a_2.mp4";
        // The suffix is added to the name that was just found taken, so the series is a, a_2,
        // a_2_2 and not a, a_2, a_3.
        QTest::newRow("taken twice") << QStringList{"a.mp4", "a_2.mp4"} << "a.mp4"
                                     << "a_2_2.mp4";
        // Names are compared with their extension, so a source file beside the output does not
        // force a suffix.
        QTest::newRow("other extension free") << QStringList{"a.avi"} << "a.mp4"
                                              << "a.mp4";
        QTest::newRow("no extension") << QStringList{"clip", "clip_2"} << "clip"
                                      << "clip_2_2";
        // The suffix goes at the end here, as the only dot is in the folder's name; it must not
        // end up inside "d.x".
        QTest::newRow("dot in the folder") << QStringList{"d.x/clip"} << "d.x/clip"
                                           << "d.x/clip_2";
        QTest::newRow("two dots") << QStringList{"a.b.mp4"} << "a.b.mp4"
                                  << "a.b_2.mp4";
        // The trailing separator tells uniqueName() to create a folder instead of a file. A folder
        // blocks the name just as a file does.
        QTest::newRow("a folder of that name") << QStringList{"v.mp4/"} << "v.mp4"
                                               << "v_2.mp4";

        // At the file system's limit of 255 bytes a name, one more "_2" no
        // longer fits: a counter follows, the lowest that is free.
        const QString x(245, QLatin1Char('x'));
        // The last name has 245 + 6 + 4 = 255 bytes, exactly the limit; another "_2" would make it
        // 257.
        const QStringList chain{x + ".mp4", x + "_2.mp4", x + "_2_2.mp4", x + "_2_2_2.mp4"};
        // Only the first three names exist, so the fourth, at 255 bytes, is still free and must be
        // used before any counter.
        QTest::newRow("at the limit, one more _2 fits") << chain.mid(0, 3) << x + ".mp4" << x + "_2_2_2.mp4";
        // The counter goes on the original stem, not on the grown one: 245 + 2 + 4 = 251 bytes.
        QTest::newRow("at the limit, a counter") << chain << x + ".mp4" << x + "_3.mp4";
        QTest::newRow("at the limit, the next counter") << chain + QStringList{x + "_3.mp4"} << x + ".mp4" << x + "_4.mp4";
        // A new extension longer than the old one: the stem gives way.
        const QString y(251, QLatin1Char('y'));
        // 251 + 5 = 256 is one byte too many, so one character is cut from the stem and the
        // extension stays whole.
        QTest::newRow("too long with its extension") << QStringList{} << y + ".webm" << y.left(250) + ".webm";
        // The stem shrinks further to make room for the counter: 248 + 2 + 5 = 255. The counter
        // starts at 3, although "_2" would be free here.
        QTest::newRow("too long, taken") << QStringList{y.left(250) + ".webm"} << y + ".webm" << y.left(248) + "_3.webm";
        // Cut between characters, never inside one.
        const QString e(126, QChar(0xE9)); // two bytes each
        // The extension leaves 250 bytes for the stem. The single-byte "a" makes that limit fall
        // inside a two-byte character: with 125 of them the stem has 251 bytes, so 124 remain and
        // the name has 254.
        QTest::newRow("cut between characters") << QStringList{} << "a" + e + ".webm"
                                                << "a" + e.left(124) + ".webm";
    }

    void uniqueName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, unique);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        for (const QString& path : existing) {
            // Creates the folder a listed file needs. For "v.mp4/" the path part is the folder
            // itself, so this line alone does the work.
            QVERIFY(QDir().mkpath(QFileInfo(folder + path).path()));
            // Opening for writing creates an empty file, and the temporary QFile closes it at
            // once; being there is what counts.
            if (!path.endsWith(QLatin1Char('/')))
                QVERIFY(QFile(folder + path).open(QIODevice::WriteOnly));
        }
        // Constant, so asking for a name reserves nothing; a caller that wants to keep the name
        // has to call Reserve.
        const TOverwriteManager names;
        QCOMPARE(names.UniqueName(folder + name), folder + unique);
    }

    void reservedNamesAreTaken_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("reserved");
        QTest::addColumn<QStringList>("released");
        QTest::addColumn<QString>("unique");
        QTest::newRow("reserved") << QStringList{} << QStringList{"a.mp4"} << QStringList{} << "a_2.mp4";
        // Disk and reservations are consulted together at each step: a is reserved, a_2 is a file,
        // so a_2_2 is the first free one.
        QTest::newRow("reserved, then a file") << QStringList{"a_2.mp4"} << QStringList{"a.mp4"} << QStringList{} << "a_2_2.mp4";
        QTest::newRow("a file, then reserved") << QStringList{"a.mp4"} << QStringList{"a_2.mp4"} << QStringList{} << "a_2_2.mp4";
        // Releasing frees just that one name; a_2 stays reserved, but the search begins with the
        // plain name and stops there.
        QTest::newRow("released") << QStringList{} << QStringList{"a.mp4", "a_2.mp4"} << QStringList{"a.mp4"} << "a.mp4";
        // The folder "sub" is never created, so the spelling has to be simplified as text and not
        // looked up on disk. Otherwise two items could be given the same output file.
        QTest::newRow("another spelling of the name") << QStringList{} << QStringList{"sub/../a.mp4"} << QStringList{} << "a_2.mp4";
        QTest::newRow("released under another spelling") << QStringList{} << QStringList{"a.mp4"} << QStringList{"./a.mp4"} << "a.mp4";
    }

    void reservedNamesAreTaken()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, reserved);
        QFETCH(QStringList, released);
        QFETCH(QString, unique);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        for (const QString& path : existing)
            QVERIFY(QFile(folder + path).open(QIODevice::WriteOnly));
        // Reservations live in this object, so reserving, releasing and asking must all go through
        // the same one.
        TOverwriteManager names;
        for (const QString& name : reserved)
            names.Reserve(folder + name);
        for (const QString& name : released)
            names.Release(folder + name);
        QCOMPARE(names.UniqueName(folder + "a.mp4"), folder + unique);
    }

    void danglingLinkIsNotOverwritten()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // The target's folder is never created, so the link leads nowhere. A check that follows
        // links would call the name free, and writing to it could then create a file at the link's
        // target.
        QVERIFY(QFile::link(folder + QStringLiteral("nowhere/x"), folder + QStringLiteral("a.mp4")));
        const TOverwriteManager names;
        QCOMPARE(names.UniqueName(folder + "a.mp4"), folder + "a_2.mp4");
    }
};

QTEST_MAIN(TestConversion)
#include "tst_conversion.moc"
