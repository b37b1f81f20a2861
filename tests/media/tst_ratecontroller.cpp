// The published stream's bit rate against a simulated link: down by half soon after the link
// backs up, up by a tenth per few seconds of clear link, never past the floor or ceiling.
#include "ratecontroller.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr RateController::Limits limits { .floorKbps = 150, .ceilingKbps = 1500 };

/// A sender writing every 20 ms at the controller's rate (plus sound) into a link of
/// `capacityKbps`: what the link cannot carry is time blocked in the write, and what the
/// sender falls behind waits in its queue.
struct Link {
    RateController control { limits };
    int capacityKbps = 1'000'000;
    int soundKbps = 70;
    qint64 now = 0;
    double behindKbit = 0;
    int steps = 0;
    int highestKbps = 0;
    int lowestKbps = 1'000'000;
    qint64 longestQueueMs = 0;
    qint64 sumKbps = 0;
    int writes = 0;

    void run(qint64 ms)
    {
        for (const qint64 end = now + ms; now < end; now += 20) {
            const int offered = control.videoKbps() + soundKbps;
            const int carried = qMin(offered, capacityKbps);
            const qint64 blocked = 20 - 20LL * carried / offered;
            behindKbit = qMax(0.0, behindKbit + (offered - capacityKbps) * 0.02);
            const auto queuedMs = qint64(behindKbit * 1000 / capacityKbps);
            steps += control.wrote(now, carried * 20 / 8, blocked, queuedMs);
            highestKbps = qMax(highestKbps, control.videoKbps());
            lowestKbps = qMin(lowestKbps, control.videoKbps());
            longestQueueMs = qMax(longestQueueMs, queuedMs);
            sumKbps += control.videoKbps();
            ++writes;
        }
    }
    /// The figures from here on only.
    void resetFigures()
    {
        highestKbps = longestQueueMs = sumKbps = writes = 0;
        lowestKbps = 1'000'000;
    }
};

} // namespace

class TestRateController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearLinkKeepsTheCeiling()
    {
        Link link;
        link.run(30'000);
        QCOMPARE(link.control.videoKbps(), limits.ceilingKbps);
        QCOMPARE(link.steps, 0);
    }

    void backlogHalvesFromWhatTheLinkTook()
    {
        Link link;
        link.capacityKbps = 1000;
        link.run(RateController::settleMs + 20);
        // One halving, from the 1000 kbit/s carried rather than the 1500 asked for.
        QCOMPARE(link.steps, 1);
        QCOMPARE(link.control.sentKbps(), 1000);
        QCOMPARE(link.control.videoKbps(), 500);
        link.run(2000); // 570 kbit/s go through: no more steps
        QCOMPARE(link.steps, 1);
    }

    void persistentBacklogReachesTheFloorAndStays()
    {
        Link link;
        link.capacityKbps = 100; // less than even the sound
        link.run(1200);
        QCOMPARE(link.control.videoKbps(), limits.floorKbps); // 100 / 2, held at the floor
        link.run(10'000);
        QCOMPARE(link.control.videoKbps(), limits.floorKbps);
        QCOMPARE(link.lowestKbps, limits.floorKbps);
    }

    void clearLinkStepsUpSlowlyToTheCeiling()
    {
        Link link;
        link.capacityKbps = 100;
        link.run(10'000);
        QCOMPARE(link.control.videoKbps(), limits.floorKbps);
        link.capacityKbps = 1'000'000;
        link.run(2900);
        QCOMPARE(link.control.videoKbps(), limits.floorKbps); // not before 3 s of clear link
        link.run(200);
        QCOMPARE(link.control.videoKbps(), 165);
        link.run(3000);
        QCOMPARE(link.control.videoKbps(), 181);
        link.run(120'000);
        QCOMPARE(link.control.videoKbps(), limits.ceilingKbps);
        QCOMPARE(link.highestKbps, limits.ceilingKbps);
    }

    void settlesAroundTheLinkRate()
    {
        // Up and down around what the link carries: the queue stays short and most of the
        // link is used.
        Link link;
        link.capacityKbps = 1000;
        link.run(10'000);
        link.resetFigures();
        link.run(60'000);
        const QString figures = u"queue %1 ms, %2-%3 kbit/s, mean %4"_s.arg(link.longestQueueMs)
                                    .arg(link.lowestKbps)
                                    .arg(link.highestKbps)
                                    .arg(link.sumKbps / link.writes);
        QVERIFY2(link.longestQueueMs < 2 * RateController::backlogMs, qPrintable(figures));
        QVERIFY2(link.highestKbps + link.soundKbps < 1.2 * link.capacityKbps, qPrintable(figures));
        QVERIFY2(link.lowestKbps >= 400, qPrintable(figures));
        QVERIFY2(link.sumKbps / link.writes >= 600, qPrintable(figures));
    }

    void sharpBacklogsStepDownAtOnce_data()
    {
        QTest::addColumn<qint64>("blockedMs");
        QTest::addColumn<qint64>("queuedMs");
        QTest::addColumn<bool>("stepsDown");
        QTest::newRow("one long write") << qint64(RateController::backlogMs) << qint64(0) << true;
        QTest::newRow("old queue") << qint64(0) << qint64(RateController::backlogMs) << true;
        QTest::newRow("short of both") << qint64(RateController::backlogMs - 1)
                                       << qint64(RateController::backlogMs - 1) << false;
    }
    void sharpBacklogsStepDownAtOnce()
    {
        QFETCH(qint64, blockedMs);
        QFETCH(qint64, queuedMs);
        QFETCH(bool, stepsDown);
        Link link;
        link.run(RateController::settleMs + 20);
        // Within a window: only a sharp backlog can act.
        QCOMPARE(link.control.wrote(link.now - 10, 1000, blockedMs, queuedMs), stepsDown);
        QCOMPARE(link.control.videoKbps(), limits.ceilingKbps / (stepsDown ? 2 : 1));
    }

    void unsentBytesThatStayStepDown_data()
    {
        // At 1000 kbit/s sent, 150 ms are 18750 bytes.
        QTest::addColumn<qint64>("standing");
        QTest::addColumn<qint64>("burst");
        QTest::addColumn<bool>("stepsDown");
        QTest::newRow("standing queue") << qint64(18750) << qint64(0) << true;
        QTest::newRow("key picture bursts") << qint64(0) << qint64(100'000) << false;
        QTest::newRow("short queue") << qint64(17000) << qint64(0) << false;
        QTest::newRow("not known") << qint64(-1) << qint64(0) << false;
    }
    void unsentBytesThatStayStepDown()
    {
        QFETCH(qint64, standing);
        QFETCH(qint64, burst);
        QFETCH(bool, stepsDown);
        RateController control(limits);
        qint64 now = 0;
        int steps = 0;
        for (; now < 2 * RateController::settleMs; now += 20) // 1000 kbit/s, no blocking
            steps += control.wrote(
                now, 2500, 0, 0, now % 200 == 0 ? qMax(standing, burst) : standing);
        QCOMPARE(control.sentKbps(), 1000);
        QCOMPARE(steps, stepsDown ? 1 : 0);
        QCOMPARE(control.videoKbps(), stepsDown ? 500 : limits.ceilingKbps);
    }

    void noStepDownWhileSettling()
    {
        // At the start (the connection's own set-up queues items) and right after a step.
        RateController control(limits);
        const qint64 bytes = 1'000'000; // more than any rate: each step halves the last
        QVERIFY(!control.wrote(0, bytes, 0, 400));
        QVERIFY(!control.wrote(RateController::settleMs - 1, bytes, 400, 0));
        QVERIFY(control.wrote(RateController::settleMs, bytes, 400, 0));
        QVERIFY(!control.wrote(RateController::settleMs + 500, bytes, 400, 0));
        QVERIFY(control.wrote(2 * RateController::settleMs, bytes, 400, 0));
        QCOMPARE(control.videoKbps(), limits.ceilingKbps / 4);
    }
};

QTEST_APPLESS_MAIN(TestRateController)
#include "tst_ratecontroller.moc"
