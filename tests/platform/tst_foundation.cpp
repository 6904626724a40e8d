/*
 * Checks the base layer: the texts of exceptions and the box that shows them, text to integer,
 * bytes to wide text and back, the program folder and the tick counter. Qt Test runs each private
 * slot as a case, and a slot named with _data feeds its rows to the slot of the same name. The
 * error box case needs more than a direct call: it throws inside the event loop and relies on the
 * TApplication that main creates before the cases run.
 */
#include "core/codepage.h"
#include "core/exceptions.h"
#include "core/programfolder.h"
#include "core/tickcount.h"
#include "platform/application.h"
#include "platform/messagebox.h"

#include <QTimer>
#include <QtTest>

#include <cerrno>

class TestFoundation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows turn on the last character: a period is added only when that character's code is
    // higher than the period's own (0x2E). So "d" (0x64) and "5" (0x35) get one, while a blank,
    // "!", a quote, ")" and "," lie below it and stay as they are.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a period") << "Access denied"
                                              << "Access denied.";
        QTest::newRow("closing parenthesis sorts before") << "List index out of bounds (3)"
                                                          << "List index out of bounds (3)";
        QTest::newRow("period stays single") << "Done."
                                             << "Done.";
        QTest::newRow("closing quote sorts before") << "Cannot open file \"a\""
                                                    << "Cannot open file \"a\"";
        QTest::newRow("digit sorts after") << "Code 5"
                                           << "Code 5.";
        QTest::newRow("blank sorts before") << "trailing "
                                            << "trailing ";
        QTest::newRow("comma sorts before") << "a,"
                                            << "a,";
        QTest::newRow("exclamation sorts before") << "works done!"
                                                  << "works done!";
        // There is no last character to compare here; the result must be empty, not a lone period.
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void exceptionLeavingAHandlerShowsTheErrorBox()
    {
        auto* app = TApplication::Instance();
        QVERIFY(app);
        // Must stand before the event loop runs again, because the checks below read the box from
        // its Calls.
        TMessageBoxSeam seam;
        // The throw happens in a timer's slot, so it leaves event dispatch and not this function.
        // QTRY_COMPARE then spins the event loop in which the timer fires.
        QTimer::singleShot(0, [] { throw EListError::OutOfBounds(7); });
        QTRY_COMPARE(seam.Calls.size(), size_t(1));
        QCOMPARE(seam.Calls[0].Text, QStringLiteral("List index out of bounds (7)"));
        QCOMPARE(seam.Calls[0].Caption, QStringLiteral("Zavo Clipmill"));
        QCOMPARE(seam.Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
        // The program goes on: later events are still handled.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }

    void exceptionTexts()
    {
        // Two blanks follow "System Error." and a line break comes before the system's own text.
        // That text is fetched, not spelled out, since it differs between platforms and languages.
        QCOMPARE(EOSError(ENOENT).Message(), QStringLiteral("System Error.  Code: %1.\n").arg(ENOENT) + SysErrorMessage(ENOENT));
        QCOMPARE(EConvertError::NotAnInteger(QStringLiteral("x1")).Message(), QStringLiteral("'x1' is not a valid integer value"));
        QCOMPARE(EFOpenError(QStringLiteral("/a b"), QStringLiteral("No such file or directory")).Message(),
            QStringLiteral("Cannot open file \"/a b\". No such file or directory"));
        QCOMPARE(EFCreateError(QStringLiteral("/x"), QStringLiteral("Permission denied")).Message(),
            QStringLiteral("Cannot create file \"/x\". Permission denied"));
    }

    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("positive") << "42" << true << 42;
        QTest::newRow("negative") << "-1" << true << -1;
        // Blanks are accepted in front of the number only; the row "3 " below must fail.
        QTest::newRow("leading blanks") << "  7" << true << 7;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        // The digits alone do not fit an int, so the literal is a long long, negated first and
        // narrowed afterwards.
        QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
        // One past the largest int must be an error, not wrap round to -2147483648. In the invalid
        // rows the 0 is a filler that is never compared.
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("trailing blank") << "3 " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
    }

    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (valid) {
            QCOMPARE(StrToInt(text.toStdString()), value);
        } else {
            // QFAIL is reached only if StrToInt returns, so quietly yielding a number fails the
            // row. The message must quote the input unchanged, including the blank in "3 ".
            try {
                StrToInt(text.toStdString());
                QFAIL("no error");
            } catch (const EConvertError& e) {
                QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }

    void codePageRoundTrip()
    {
        // The accented letter also exists in Windows-1252, but the two Japanese characters do not,
        // so this text comes back whole only if the bytes can carry all of Unicode.
        const QString wide = QStringLiteral("Vid\u00e9o \u65e5\u672c \"q\" -x:y.mp4");
        const std::string bytes = WideToAnsi(wide);
        QCOMPARE(AnsiToWide(bytes), wide);
        QCOMPARE(WideToAnsi(AnsiToWide(bytes)), bytes);
        // QString counts null and empty as equal, so either result passes.
        QCOMPARE(AnsiToWide(std::string()), QString());
    }

    // Valid UTF-8 reads as UTF-8; a text with any byte that is not reads
    // whole as Windows-1252.
    void codePageReadsSingleByteText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("wide");
        QTest::newRow("7-bit") << QByteArray("/v/a b.avi") << QStringLiteral("/v/a b.avi");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE4\xB8\xAD") << QStringLiteral("caf\u00E9 \u4E2D");
        QTest::newRow("Western byte") << QByteArray("caf\xE9.avi") << QStringLiteral("caf\u00E9.avi");
        // These bytes tell Windows-1252 from Latin-1, which has control codes here: 0x80 must
        // become the euro sign, 0x93 and 0x94 the curly quotes.
        QTest::newRow("typographic bytes 0x80-0x9F") << QByteArray("\x80 \x93q\x94 \x9F") << QStringLiteral("\u20AC \u201Cq\u201D \u0178");
        QTest::newRow("unassigned bytes keep their code")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
        // C3 A9 alone would read as one accented letter in UTF-8, but the final E9 opens a
        // sequence that never continues, so C3 and A9 become two characters as well.
        QTest::newRow("one bad byte makes the whole text single-byte")
            << QByteArray("\xC3\xA9-\xE9") << QStringLiteral("\u00C3\u00A9-\u00E9");
        QTest::newRow("sequence cut at the end") << QByteArray("caf\xC3") << QStringLiteral("caf\u00C3");
        // The literal is split because a hex escape takes every hex digit after it, and "a" is
        // one.
        QTest::newRow("byte-order mark stays") << QByteArray("\xEF\xBB\xBF"
                                                             "a")
                                               << QString::fromLocal8Bit("\xEF\xBB\xBF"
                                                                         "a");
        // ED A0 80 follows the UTF-8 bit pattern for U+D800, but surrogates are not valid in
        // UTF-8, so each byte is read on its own.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ED\u00A0\u20AC");
    }

    void codePageReadsSingleByteText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, wide);
        QCOMPARE(AnsiToWide(bytes.toStdString()), wide);
    }

    void programFolderEndsWithSlash()
    {
        QVERIFY(ProgramFolder().endsWith(QLatin1Char('/')));
        SetProgramFolderForTesting(QStringLiteral("/tmp/x"));
        // The folder was set without a slash, so the slash must have been added on the way.
        QCOMPARE(ProgramFolder(), QStringLiteral("/tmp/x/"));
        SetProgramFolderForTesting(QString());
    }

    void tickCountDifferenceSurvivesWrap()
    {
        // Unsigned subtraction works modulo 2^32: 0x100 ticks up to the wrap and 0x100 after it
        // give 0x200, although now is the smaller number.
        const uint32_t start = 0xFFFFFF00u;
        const uint32_t now = 0x00000100u;
        QCOMPARE(uint32_t(now - start), 0x200u);
        const uint32_t a = GetTickCount();
        QTest::qWait(20);
        QVERIFY(uint32_t(GetTickCount() - a) >= 15u);
    }
};

// Written out because QTEST_MAIN would create Qt's own application object and not a TApplication.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // The error box case compares the caption with this title, so the two strings must change
    // together.
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    TestFoundation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_foundation.moc"
