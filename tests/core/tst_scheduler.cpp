/*
 * Checks timers against a virtual clock that moves only when a test calls advance(), so due times,
 * tick order and object lifetimes are tested to the millisecond without waiting. These tests take
 * a timer from the clock, start it and then look at its ticks or its active state. The last test
 * uses QtScheduler instead and waits for real time to pass.
 */
#include "app/scheduler.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QTest>

class TestScheduler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repeatingTicksOnePeriodAfterStart()
    {
        VirtualClock clock;
        QObject owner;
        Timer *timer = clock.createTimer(2000, false, &owner);
        QSignalSpy ticks(timer, &Timer::timeout);
        timer->start();
        clock.advance(1999);
        QCOMPARE(ticks.count(), 0);
        clock.advance(1);
        QCOMPARE(ticks.count(), 1);
        // The clock goes from 2000 to 8000, so the ticks due at 4000, 6000 and 8000 join the first
        // one: four in all.
        clock.advance(6000);
        QCOMPARE(ticks.count(), 4);
        timer->stop();
        clock.advance(10000);
        QCOMPARE(ticks.count(), 4);
        QVERIFY(!timer->isActive());
    }

    void singleShotFiresOnce()
    {
        VirtualClock clock;
        QObject owner;
        Timer *timer = clock.createTimer(3000, true, &owner);
        QSignalSpy ticks(timer, &Timer::timeout);
        timer->start();
        clock.advance(10000);
        QCOMPARE(ticks.count(), 1);
        QVERIFY(!timer->isActive());
    }

    void ticksComeInDueOrderAndStartOrderOnTies()
    {
        VirtualClock clock;
        QObject owner;
        QStringList order;
        auto make = [&](int ms, const QString &name) {
            Timer *t = clock.createTimer(ms, false, &owner);
            connect(t, &Timer::timeout,
                [&order, name, &clock] { order << name + QString::number(clock.elapsedMs()); });
            t->start();
        };
        make(2000, u"b"_qs);
        make(1000, u"a"_qs);
        make(2000, u"c"_qs);
        // At 2000 all three timers are due. The second tick of a comes last, because its new
        // period began at 1000, after b and c were started at 0.
        clock.advance(2000);
        QCOMPARE(order, QStringList({ "a1000", "b2000", "c2000", "a2000" }));
    }

    void deletedTimerNeverFires()
    {
        VirtualClock clock;
        auto *owner = new QObject;
        Timer *timer = clock.createTimer(100, false, owner);
        timer->start();
        QCOMPARE(clock.activeTimers(), 1);
        // The timer goes with its owner and must also leave the clock's count of active timers.
        delete owner;
        QCOMPARE(clock.activeTimers(), 0);
        clock.advance(1000); // must not touch the freed timer
    }

    void timerOutlivingItsClockIsInert()
    {
        // A screen left to a deferred delete keeps its timers past its test's clock.
        QObject owner;
        Timer *timer = nullptr;
        {
            VirtualClock clock;
            timer = clock.createTimer(100, false, &owner);
            timer->start();
            QVERIFY(timer->isActive());
        }
        QVERIFY(!timer->isActive());
        // With its clock gone, a start must leave the timer inactive, and stop and delete must
        // still work.
        timer->start();
        QVERIFY(!timer->isActive());
        timer->stop();
        delete timer;
    }

    void realTimerTicks()
    {
        QtScheduler scheduler;
        QObject owner;
        Timer *timer = scheduler.createTimer(10, true, &owner);
        QSignalSpy ticks(timer, &Timer::timeout);
        timer->start();
        // The 2000 is only an upper limit, as wait() returns at the first tick.
        QVERIFY(ticks.wait(2000));
        QVERIFY(scheduler.elapsedMs() >= 10);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
