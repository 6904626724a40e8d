/*
 * Checks how dropped paths are sorted into list files, media files, missing and empty ones,
 * against a small tree of real files. The tree is built once before the tests and no row changes
 * it, so the rows don't depend on each other. Rows name paths relative to the temporary folder,
 * and the test makes both the input and the expected result absolute.
 */
#include "core/dropped.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {
// Labels and their patterns alternate, split by "|". "*.AVI" is in capitals so that the case of
// the filter itself is covered.
const char* const Filter = "All Supported Formats|*.mpg;*.mpeg;*.AVI;*.mp4|All Files|*.*";
}

class TestDropped : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString At(const QString& name) const { return FDir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // The names differ in the case of their extension, and some are hidden, unsupported or
        // have no extension. That way each rule for walking a folder has a file that would show
        // its failure.
        for (const char* name : {"tree/b.mp4", "tree/A.AVI", "tree/notes.txt", "tree/sub/deep/c.MpG", "tree/sub/.hidden.mp4",
                 "tree/sub/noext", "tree/sub/d.mpeg", "loose.txt", "list.zfl", "LIST2.ZFL", "empty.mp4"}) {
            QVERIFY(QDir().mkpath(QFileInfo(At(QString::fromLatin1(name))).path()));
            QFile file(At(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // This one stays at 0 bytes; the others get one byte so that they don't count as
            // empty.
            if (qstrcmp(name, "empty.mp4") != 0)
                file.write("x");
        }
        // A link back up the tree is not walked into.
        QVERIFY(QFile::link(At(QStringLiteral("tree")), At(QStringLiteral("tree/sub/loop"))));
    }

    void filterExtensions()
    {
        // The extensions come in the filter's order and in lower case, and "*.*" adds none.
        const std::vector<QString> expected{"mpg", "mpeg", "avi", "mp4"};
        QCOMPARE(FilterExtensions(Filter), expected);
        QVERIFY(FilterExtensions("no patterns").empty());
    }

    void expand_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("empty");
        // The order goes by character code: "A" before "b", and "d.mpeg" before "deep/" because
        // "." comes before "e". notes.txt and noext are left out.
        QTest::newRow("a folder tree, supported files sorted by path")
            << QStringList{"tree"} << QStringList{}
            << QStringList{"tree/A.AVI", "tree/b.mp4", "tree/sub/.hidden.mp4", "tree/sub/d.mpeg", "tree/sub/deep/c.MpG"} << QStringList{}
            << QStringList{};
        // The filter applies to what is found in folders. A file dropped by itself is taken even
        // with an unsupported extension.
        QTest::newRow("files are taken as given") << QStringList{"loose.txt", "tree/b.mp4"} << QStringList{}
                                                  << QStringList{"loose.txt", "tree/b.mp4"} << QStringList{} << QStringList{};
        QTest::newRow("list files apart, in order")
            << QStringList{"LIST2.ZFL", "tree/b.mp4", "list.zfl"} << QStringList{"LIST2.ZFL", "list.zfl"} << QStringList{"tree/b.mp4"}
            << QStringList{} << QStringList{};
        // A missing path is handed back exactly as given, including the slash at the end of
        // "gone/".
        QTest::newRow("what does not exist, or is empty, is named apart")
            << QStringList{"gone.mp4", "empty.mp4", "gone/", "loose.txt"} << QStringList{} << QStringList{"loose.txt"}
            << QStringList{"gone.mp4", "gone/"} << QStringList{"empty.mp4"};
    }

    void expand()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, files);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, empty);
        const auto absolute = [&](const QStringList& names) {
            QStringList out;
            for (const QString& name : names)
                out.push_back(At(name));
            return out;
        };
        QStringList given;
        for (const QString& path : paths)
            given.push_back(At(path));
        const TDroppedPaths dropped = ExpandDroppedPaths(given, FilterExtensions(Filter));
        QCOMPARE(dropped.Lists, absolute(lists));
        QCOMPARE(dropped.Files, absolute(files));
        QCOMPARE(QStringList(dropped.Missing.begin(), dropped.Missing.end()), absolute(missing));
        QCOMPARE(QStringList(dropped.Empty.begin(), dropped.Empty.end()), absolute(empty));
    }
};

QTEST_MAIN(TestDropped)
#include "tst_dropped.moc"
