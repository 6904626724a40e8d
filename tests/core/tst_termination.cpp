#include "core/termination.h"

#include <QtTest>

#include <csignal>
#include <vector>

class TestTermination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalBecomesAnEvent_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // The process lives on; the signal arrives as an event in the event loop.
    void signalBecomesAnEvent()
    {
        QFETCH(int, signal);
        std::vector<int> arrived;
        {
            TTerminationSignals signals;
            signals.OnSignal = [&](TObject* sender, int number) {
                QCOMPARE(sender, &signals);
                arrived.push_back(number);
            };
            QCOMPARE(::raise(signal), 0);
            QVERIFY(arrived.empty());
            QTRY_COMPARE(arrived, std::vector<int>{signal});
            QCOMPARE(signals.Received(), signal);
            // A second signal is reported too, while the first one is kept.
            QCOMPARE(::raise(SIGTERM), 0);
            QTRY_COMPARE(arrived.size(), size_t(2));
            QCOMPARE(signals.Received(), signal);
        }
        struct sigaction action
        {
        };
        QCOMPARE(::sigaction(signal, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_DFL);
    }
};

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
