// The load run's count of items: what it calls reached, lost, duplicated and misdelivered.
#include "loadtally.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLoadTally : public QObject {
    Q_OBJECT

    QElapsedTimer m_clock;

private Q_SLOTS:
    void initTestCase() { m_clock.start(); }

    void counts()
    {
        // Two threads' tallies: items sent on one are read on the other.
        LoadTally a(m_clock), b(m_clock);
        const QString reached = a.mark(Tally::Live, u"Salut"_s, u"A"_s, u"B"_s);
        const QString lost = a.mark(Tally::Live, u"Salut"_s, u"A"_s, u"B"_s);
        const QString twice = a.mark(Tally::Mail, u"Bonjour"_s, u"A"_s, u"B"_s);
        const QString failed = a.mark(Tally::Mail, u"Bonjour"_s, u"A"_s, u"B"_s);
        const QString elsewhere = a.mark(Tally::DuoLine, u"Coucou"_s, u"A"_s, u"B"_s);
        for (const QString &text : { reached, lost, twice, elsewhere })
            a.sent(text, true);
        a.sent(failed, false);
        // An answer quotes what it answers after its own mark: only the first one counts.
        b.received(reached + u"<br>Message precedent de A:"_s + lost, u"B"_s, u"7"_s);
        b.received(reached, u"B"_s, u"7"_s); // the same row listed again
        b.received(twice, u"B"_s, u"31"_s);
        b.received(twice, u"B"_s, u"32"_s); // a second stored copy
        b.received(u"A : "_s + elsewhere, u"B"_s, u"1"_s);
        b.received(u"A : "_s + elsewhere, u"C"_s, u"1"_s);
        const auto items = settle({ &a, &b });
        const Delivery live = items.value(Tally::Live);
        QCOMPARE(live.sent, 2);
        QCOMPARE(live.reached, 1);
        QCOMPARE(live.lost, 1);
        QCOMPARE(live.duplicated, 0);
        const Delivery mail = items.value(Tally::Mail);
        QCOMPARE(mail.sent, 1);
        QCOMPARE(mail.failed, 1);
        QCOMPARE(mail.duplicated, 1);
        QCOMPARE(items.value(Tally::DuoLine).misdelivered, 1);
    }

    void roomReaders()
    {
        LoadTally t(m_clock);
        t.enteredRoom(u"A"_s);
        t.enteredRoom(u"B"_s);
        QTest::qWait(5);
        const QString line = t.mark(Tally::Room, u"Bonsoir"_s, u"A"_s, {});
        t.sent(line, true);
        QTest::qWait(5);
        t.enteredRoom(u"C"_s); // came in afterwards: not expected to read it
        t.received(line, u"B"_s, u"1"_s);
        t.received(line, u"C"_s, u"1"_s);
        const Delivery room = settle({ &t }).value(Tally::Room);
        QCOMPARE(room.deliveries, 1); // B only: not the writer, not C
        QCOMPARE(room.reached, 1);
        QCOMPARE(room.lost, 0);
        QCOMPARE(room.misdelivered, 0);
    }

    void duoLinesStoredAfterTheLastRead()
    {
        // B's last poll that found his duo with A on was asked between the two lines' storing:
        // the first is lost by the server, the second was never asked for.
        LoadTally a(m_clock), b(m_clock);
        const QString before = a.mark(Tally::DuoLine, u"Coucou"_s, u"A"_s, u"B"_s);
        const QString after = a.mark(Tally::DuoLine, u"A+"_s, u"A"_s, u"B"_s);
        a.sent(before, true);
        QTest::qWait(5);
        b.duoRead(u"B"_s, u"A"_s, b.now());
        b.duoRead(u"B"_s, u"A"_s, 0); // an earlier poll answered late does not count
        b.duoRead(u"A"_s, u"B"_s, b.now() + 100); // A's reads say nothing of B's
        QTest::qWait(5);
        a.sent(after, true);
        const Delivery duo = settle({ &a, &b }).value(Tally::DuoLine);
        QCOMPARE(duo.lost, 2);
        QCOMPARE(duo.lostAfterLastRead, 1);
    }

    void roomMessagesStoredAfterTheLastRead()
    {
        // B last polled the board between the two messages' storing, C after both: of B's two
        // losses one is the server's and one he never asked for; C lost both while asking.
        LoadTally a(m_clock), b(m_clock);
        a.enteredRoom(u"A"_s);
        b.enteredRoom(u"B"_s);
        b.enteredRoom(u"C"_s);
        QTest::qWait(5);
        const QString before = a.mark(Tally::Room, u"Salut"_s, u"A"_s, {});
        const QString after = a.mark(Tally::Room, u"Re"_s, u"A"_s, {});
        a.sent(before, true);
        QTest::qWait(5);
        b.roomRead(u"B"_s, b.now());
        QTest::qWait(5);
        a.sent(after, true);
        QTest::qWait(5);
        b.roomRead(u"C"_s, b.now());
        const Delivery room = settle({ &a, &b }).value(Tally::Room);
        QCOMPARE(room.lost, 4);
        QCOMPARE(room.lostAfterLastRead, 1);
    }
};

QTEST_GUILESS_MAIN(TestLoadTally)
#include "tst_loadtally.moc"
