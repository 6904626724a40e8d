/*
 * Checks how the batch program reads its arguments and item ranges. Rows of data feed a text or an
 * argument list to the parser, and the result is compared with the row. A refusal arrives as the
 * exception EBatchUsage, so the tests that expect one assert on both ways out: accepted input must
 * be marked good in its row, refused input bad. Range texts go through three stages here: parsing,
 * asking whether a single item is named, and holding the parsed ranges against a count of items.
 */
#include "batch/batchoptions.h"

#include <QtTest>

#include <vector>

namespace {
using TRanges = std::vector<TItemRange>;

// Ranges as the table writes them, {First, Last} with Last 0 for "to the
// end": "3-7,12,20-" is R({{3, 7}, {12, 12}, {20, 0}}).
TRanges R(std::initializer_list<TItemRange> ranges)
{
    return TRanges(ranges);
}
} // namespace

// The macro specialises a template of Qt and so has to stand outside any namespace, after the
// alias. The test data is stored by type, and the column of ranges relies on it.
Q_DECLARE_METATYPE(TRanges)

class TestBatchOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        QTest::addColumn<TRanges>("ranges");

        QTest::newRow("one item") << "12" << true << R({{12, 12}});
        QTest::newRow("range and item") << "3-7,12" << true << R({{3, 7}, {12, 12}});
        QTest::newRow("to the end") << "20-" << true << R({{20, 0}});
        QTest::newRow("range of one") << "5-5" << true << R({{5, 5}});
        // Ranges stay in the order typed and are not merged: 10 keeps its own entry although 9-12
        // covers it.
        QTest::newRow("overlaps and any order") << "9-12,1,10" << true << R({{9, 12}, {1, 1}, {10, 10}});
        QTest::newRow("leading zeros") << "007" << true << R({{7, 7}});

        // Refused rows carry an empty list only to fill the column. The exception leaves the test
        // before the ranges are compared.
        QTest::newRow("empty") << "" << false << R({});
        // Items count from 1. In Last a 0 means "to the end", so a typed 0 must not get through as
        // a number.
        QTest::newRow("zero") << "0" << false << R({});
        QTest::newRow("from zero") << "0-3" << false << R({});
        QTest::newRow("backwards") << "7-3" << false << R({});
        QTest::newRow("no start") << "-3" << false << R({});
        QTest::newRow("empty part") << "3,,5" << false << R({});
        QTest::newRow("trailing comma") << "3," << false << R({});
        QTest::newRow("blank") << "3, 5" << false << R({});
        QTest::newRow("sign") << "+3" << false << R({});
        QTest::newRow("two dashes") << "3--5" << false << R({});
        QTest::newRow("range of ranges") << "3-5-7" << false << R({});
        QTest::newRow("word") << "all" << false << R({});
        // This is 2^32 + 1. Cut to 32 bits it would become 1 and quietly name the first item.
        QTest::newRow("beyond 32 bits") << "4294967297" << false << R({});
    }

    void itemRanges()
    {
        QFETCH(QString, text);
        QFETCH(bool, good);
        QFETCH(TRanges, ranges);
        // The view passed to the parser owns no bytes, so they need a named variable that outlives
        // the call.
        const QByteArray bytes = text.toLatin1();
        try {
            const TRanges parsed = ParseItemRanges(std::string_view(bytes.constData(), size_t(bytes.size())));
            QVERIFY2(good, "accepted");
            QVERIFY(parsed == ranges);
        } catch (const EBatchUsage& error) {
            QVERIFY2(!good, qPrintable(error.Message()));
            // The message has to show an example of the syntax, whatever was wrong with the text.
            QVERIFY2(error.Message().contains(QLatin1String("3-7,12,20-")), qPrintable(error.Message()));
        }
    }

    void itemsNamed()
    {
        const TRanges ranges{{3, 7}, {12, 12}, {20, 0}};
        QList<int> named;
        // Counting on to 25, past the start of the last range, shows that a Last of 0 sets no
        // upper bound. The gaps 1-2, 8-11 and 13-19 must stay out.
        for (int i = 1; i <= 25; ++i)
            if (InRanges(ranges, i))
                named << i;
        QCOMPARE(named, (QList<int>{3, 4, 5, 6, 7, 12, 20, 21, 22, 23, 24, 25}));
    }

    void rangesBeyondTheLastItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("good");
        QTest::newRow("inside") << "1-3,5" << 5 << true;
        // An open range is good as long as its first item exists: with 5 items "5-" names one,
        // while "6-" names none and is refused.
        QTest::newRow("open end inside") << "5-" << 5 << true;
        QTest::newRow("item beyond") << "6" << 5 << false;
        QTest::newRow("range ends beyond") << "4-6" << 5 << false;
        QTest::newRow("open end beyond") << "6-" << 5 << false;
        QTest::newRow("empty lists") << "1" << 0 << false;
    }

    void rangesBeyondTheLastItem()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, good);
        const QByteArray bytes = text.toLatin1();
        // Parsing stays outside the try block, so a text that fails to parse cannot pass for a
        // range refused by its count.
        const TRanges ranges = ParseItemRanges(std::string_view(bytes.constData(), size_t(bytes.size())));
        bool accepted = true;
        try {
            CheckItemRanges(ranges, count);
        } catch (const EBatchUsage&) {
            accepted = false;
        }
        QCOMPARE(accepted, good);
    }

    void commandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // a word of the message, empty when accepted
        // The last three columns count only for accepted rows; rows with an error fill them with
        // anything.
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("items"); // ranges as First-Last joined by commas; "-" for none given

        QTest::newRow("one list") << QStringList{"a.zfl"} << "" << 1 << QStringList{"a.zfl"} << "-";
        QTest::newRow("jobs apart") << QStringList{"-j", "4", "a.zfl", "b.zfl"} << "" << 4 << QStringList{"a.zfl", "b.zfl"} << "-";
        QTest::newRow("jobs joined") << QStringList{"-j2", "a.zfl"} << "" << 2 << QStringList{"a.zfl"} << "-";
        QTest::newRow("jobs long") << QStringList{"--jobs=3", "a.zfl"} << "" << 3 << QStringList{"a.zfl"} << "-";
        // The parser hands 0 on as it is and does not put a number of cores in its place.
        QTest::newRow("every core") << QStringList{"-j", "0", "a.zfl"} << "" << 0 << QStringList{"a.zfl"} << "-";
        QTest::newRow("options after the list")
            << QStringList{"a.zfl", "--items", "2-3", "-j", "2"} << "" << 2 << QStringList{"a.zfl"} << "2-3";
        // Each --items adds to the ranges before it: "1" gives 1-1 and "4-" gives 4-0, the 0
        // standing for the open end.
        QTest::newRow("items twice add up") << QStringList{"--items=1", "--items", "4-", "a.zfl"} << "" << 1 << QStringList{"a.zfl"}
                                            << "1-1,4-0";
        QTest::newRow("after -- a list may begin with a dash")
            << QStringList{"-j", "2", "--", "-odd.zfl", "--items"} << "" << 2 << QStringList{"-odd.zfl", "--items"} << "-";
        // Help and version are accepted without a list file, which is otherwise an error, as the
        // row "no list" shows.
        QTest::newRow("help alone") << QStringList{"--help"} << "" << 1 << QStringList{} << "-";
        QTest::newRow("version alone") << QStringList{"--version"} << "" << 1 << QStringList{} << "-";

        QTest::newRow("unknown option") << QStringList{"-x", "a.zfl"} << "unknown option '-x'" << 0 << QStringList{} << "";
        QTest::newRow("unknown long option") << QStringList{"--item", "3", "a.zfl"} << "unknown option '--item'" << 0 << QStringList{}
                                             << "";
        QTest::newRow("jobs without value") << QStringList{"a.zfl", "-j"} << "-j needs a value" << 0 << QStringList{} << "";
        QTest::newRow("negative jobs") << QStringList{"-j", "-1", "a.zfl"} << "-1" << 0 << QStringList{} << "";
        QTest::newRow("jobs not a number") << QStringList{"-jmany", "a.zfl"} << "many" << 0 << QStringList{} << "";
        QTest::newRow("bad range") << QStringList{"--items", "7-3", "a.zfl"} << "7-3" << 0 << QStringList{} << "";
        QTest::newRow("items without value") << QStringList{"a.zfl", "--items"} << "--items needs a value" << 0 << QStringList{} << "";
        QTest::newRow("no list") << QStringList{"-j", "2"} << "no list file" << 0 << QStringList{} << "";
    }

    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(int, jobs);
        QFETCH(QStringList, lists);
        QFETCH(QString, items);
        try {
            const TBatchOptions options = ParseBatchArguments(arguments);
            QVERIFY2(error.isEmpty(), "accepted");
            QCOMPARE(options.Jobs, jobs);
            QCOMPARE(options.Lists, lists);
            QStringList ranges;
            if (options.Items)
                for (const TItemRange& range : *options.Items)
                    ranges << QStringLiteral("%1-%2").arg(range.First).arg(range.Last);
            // Items is optional. The dash keeps "no --items given" apart from a list of ranges
            // that is empty, which would join to an empty text.
            QCOMPARE(options.Items ? ranges.join(QLatin1Char(',')) : QStringLiteral("-"), items);
        } catch (const EBatchUsage& caught) {
            QVERIFY2(!error.isEmpty(), qPrintable(caught.Message()));
            QVERIFY2(caught.Message().contains(error), qPrintable(caught.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestBatchOptions)
#include "tst_batchoptions.moc"
