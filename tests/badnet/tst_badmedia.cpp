// A duo and the chat room through the media server across the bed: slow and lossy, the phone's
// address changed mid-duo, the link cut in the chat room (the reference server ends a duo
// whose member sends no duo heartbeat for 5 s, so a duo does not outlive a cut longer than a
// couple of seconds, whatever the media do). Anna's client runs in the client's namespace, behind
// the shaped link; Bruno's runs in the servers' namespace (badnet.sh server-exec), beside the
// servers and unshaped, so that every picture and sound between them crosses Anna's link, one
// way or the other. Both are velunor-member processes with synthetic cameras. Prints its
// figures as "figures:" lines (docs/badnetwork.md is made from them).
#include "badnet.h"
#include "memberprocess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using liveview::hears;
using liveview::lostNotice;
using liveview::showsLive;

namespace {

constexpr int Wait = 20000;
const Camera cameraA { u"#ff8000"_s, 440 };
const Camera cameraB { u"#00a0ff"_s, 660 };

/// One way between the two: what a member's area uiD (the duo's partner area, the chat room's
/// second slot) shows of the other's camera.
struct Way {
    MemberProcess *viewer;
    Camera camera;
    QString name;
};

/// Each way's area uiD shows live pictures taken after `since` started and, unless
/// `soundsBefore` is empty (the chat room's slots play none), sound newer than those counts:
/// the time each took, from `since`, or -1 when it did not within `waitMs`.
QList<qint64> untilLive(
    const QList<Way> &ways, const QElapsedTimer &since, int waitMs, const QList<int> &soundsBefore)
{
    QList<qint64> took(ways.size(), -1);
    (void)QTest::qWaitFor(
        [&] {
            for (qsizetype i = 0; i < ways.size(); ++i) {
                if (took[i] >= 0)
                    continue;
                const QJsonObject area = ways[i].viewer->area("uiD");
                const bool heard = soundsBefore.isEmpty()
                    || (hears(area, ways[i].camera)
                        && area.value(u"sounds"_s).toInt() > soundsBefore.value(i));
                const bool fresh = area.value(u"age"_s).toInteger(-1) < since.elapsed();
                if (showsLive(area, ways[i].camera) && fresh && heard)
                    took[i] = since.elapsed();
            }
            return !took.contains(-1);
        },
        waitMs);
    return took;
}

/// The room lists the most recently active first.
QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

QList<int> sounds(const QList<Way> &ways)
{
    QList<int> out;
    for (const Way &way : ways)
        out << way.viewer->area("uiD").value(u"sounds"_s).toInt();
    return out;
}

} // namespace

class TestBadMedia : public QObject {
    Q_OBJECT

    MemberProcess m_anna { u"Anna"_s }, m_bruno { u"Bruno"_s };
    const QList<Way> m_ways { { &m_anna, cameraB, u"Anna sees Bruno"_s },
        { &m_bruno, cameraA, u"Bruno sees Anna"_s } };

    /// Both ways live within `limitMs` of `since`, with the figures printed under `label`.
    void checkBack(const QString &label, const QElapsedTimer &since, int limitMs,
        const QList<int> &soundsBefore)
    {
        const QList<qint64> took = untilLive(m_ways, since, Wait, soundsBefore);
        for (qsizetype i = 0; i < m_ways.size(); ++i)
            qInfo().noquote() << u"figures: %1 | %2: picture and sound again after %3 ms"_s.arg(
                label, m_ways[i].name, QString::number(took[i]));
        for (qsizetype i = 0; i < m_ways.size(); ++i) {
            QVERIFY2(took[i] >= 0 && took[i] <= limitMs,
                qPrintable(u"%1 after %2 ms: %3"_s.arg(m_ways[i].name)
                               .arg(took[i])
                               .arg(QJsonDocument(m_ways[i].viewer->state()).toJson())));
            QVERIFY(m_ways[i].viewer->area("uiD").value(u"notice"_s).toString() != lostNotice);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!BadNet::inBed() || BadNet::mediaUrl().isEmpty())
            QSKIP("runs in the bed with its media server (BADNET_MEDIA=1 badnet.sh run)");
        QVERIFY2(BadNet::shape(300, 100, 5), qPrintable(BadNet::lastError()));
        const QString member = QStringLiteral(VELUNOR_MEMBER_BIN);
        QVERIFY(m_anna.start(member, BadNet::serviceUrl(), BadNet::mediaUrl(), cameraA));
        QVERIFY(m_bruno.start(member, BadNet::serviceUrl(), BadNet::mediaUrl(), cameraB,
            { qEnvironmentVariable("BADNET_SCRIPT"), u"server-exec"_s }));
    }

    // 300 +- 100 ms and 5 % loss each way: the duo starts, both see and hear each other, and
    // the pictures keep coming.
    void slowLossyDuo()
    {
        m_anna.send(u"open contact {\"pseudo\":\"Bruno\"}"_s);
        m_anna.send(u"call duodemande"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_anna.kind(), u"login"_s, Wait);
        m_bruno.send(u"open messagedirectlive"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_bruno.rows().contains(u"Anna"_s), Wait);
        QElapsedTimer accepted;
        accepted.start();
        m_bruno.send(u"accept Anna"_s);
        QCOMPARE(m_bruno.kind(), u"onmedemandeenduo"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_anna.kind(), u"duoarea"_s, Wait);
        const QList<qint64> first = untilLive(m_ways, accepted, Wait, { 0, 0 });
        for (qsizetype i = 0; i < m_ways.size(); ++i)
            qInfo().noquote()
                << u"figures: slow | %1: first picture and sound %2 ms after the acceptance"_s
                       .arg(m_ways[i].name)
                       .arg(first[i]);
        QVERIFY2(!first.contains(-1), "a way shows no live picture and sound");

        // Pictures keep coming: frames received over a spell, against the camera's 15 a second.
        constexpr int spellMs = 8000;
        QList<int> before;
        for (const Way &way : m_ways)
            before << way.viewer->area("uiD").value(u"frames"_s).toInt();
        QTest::qWait(spellMs);
        for (qsizetype i = 0; i < m_ways.size(); ++i) {
            const QJsonObject area = m_ways[i].viewer->area("uiD");
            const double fps = (area.value(u"frames"_s).toInt() - before[i]) * 1000.0 / spellMs;
            qInfo().noquote() << u"figures: slow | %1: %2 pictures a second over %3 s, "
                                 "last one %4 ms old"_s.arg(m_ways[i].name)
                                     .arg(fps, 0, 'f', 1)
                                     .arg(spellMs / 1000)
                                     .arg(area.value(u"age"_s).toInteger(-1));
            QVERIFY2(fps >= 5, qPrintable(u"%1: %2 a second"_s.arg(m_ways[i].name).arg(fps)));
            // A picture held up past 2.5 s (lost packets resent late) is played again: live
            // within the wait, not at this very instant.
            QTRY_VERIFY_WITH_TIMEOUT(
                showsLive(m_ways[i].viewer->area("uiD"), m_ways[i].camera), Wait);
        }
    }

    // The phone's address changes mid-duo: the streams come back on the new one, and the
    // HTTP session goes on with the same token (the conversation still reaches the partner).
    void addressChange()
    {
        QVERIFY2(BadNet::shape(300, 100, 0), qPrintable(BadNet::lastError()));
        QElapsedTimer live;
        live.start();
        QVERIFY(!untilLive(m_ways, live, Wait, { 0, 0 }).contains(-1));
        const QString token = m_anna.state().value(u"token"_s).toString();
        QVERIFY(!token.isEmpty());
        const QList<int> before = sounds(m_ways);
        const QStringList alerts = m_anna.alerts();
        QVERIFY2(BadNet::moveAddress(), qPrintable(BadNet::lastError()));
        QElapsedTimer moved;
        moved.start();
        // Seen: 9.4 to 9.6 s, of which about 2.5 s until the silent connections end, then a try
        // of certificate check, session and streams, about 20 round trips at 300 ms.
        checkBack(u"move"_s, moved, 13000, before);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_anna.state().value(u"token"_s).toString(), token);
        m_anna.say(u"Toujours là ?"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(m_bruno.text("textarea").contains(u"Anna : Toujours là ?\n"_s),
            QJsonDocument(m_bruno.state()).toJson().constData(), Wait);
        QCOMPARE(m_anna.kind(), u"duoarea"_s);
        QCOMPARE(m_bruno.kind(), u"onmedemandeenduo"_s);
        QCOMPARE(m_anna.alerts(), alerts); // nothing new: the session goes on
    }

    // After the duo, in the chat room at 300 +- 100 ms and 5 % loss: each one's second slot
    // shows the other.
    void chatRoomSlots()
    {
        QVERIFY2(BadNet::shape(300, 100, 5), qPrintable(BadNet::lastError()));
        m_anna.send(u"call sortirduo"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_bruno.kind(), u"login"_s, Wait);
        for (MemberProcess *member : { &m_anna, &m_bruno }) {
            member->send(u"open menu"_s);
            member->send(u"call retourchatroom"_s);
        }
        for (MemberProcess *member : { &m_anna, &m_bruno })
            QTRY_VERIFY2_WITH_TIMEOUT(
                sorted(member->rows()) == QStringList({ u"Anna"_s, u"Bruno"_s }),
                qPrintable(member->pseudo() + u": "_s
                    + QString::fromUtf8(QJsonDocument(member->state()).toJson())),
                Wait);
        // Each room tells the server whether it publishes a camera once its media connection
        // is up, about 2 s after the room opens here: a pick before that finds the camera off
        // ("n'a pas activé sa webcam") and plays nothing.
        QTest::qWait(4000);
        QElapsedTimer picked;
        picked.start();
        for (const Way &way : m_ways) {
            way.viewer->send(u"pick "_s + (way.viewer == &m_anna ? u"Bruno"_s : u"Anna"_s));
            way.viewer->send(u"call tonton"_s);
        }
        const QList<qint64> took = untilLive(m_ways, picked, Wait, {});
        for (qsizetype i = 0; i < m_ways.size(); ++i)
            qInfo().noquote() << u"figures: slow | chat room, %1: slot shows the other %2 ms "
                                 "after the pick"_s.arg(m_ways[i].name)
                                     .arg(took[i]);
        for (qsizetype i = 0; i < m_ways.size(); ++i)
            QVERIFY2(took[i] >= 0, QJsonDocument(m_ways[i].viewer->state()).toJson().constData());
        QTRY_COMPARE_WITH_TIMEOUT(m_bruno.text("quitumatte"), u"Anna\n"_s, Wait);
    }

    // A cut in the chat room: both slots come back by themselves once the link is back,
    // saying meanwhile that the video connection was lost. Four seconds: longer, and the
    // reference server drops the silent member from the room (presence timeout 10 s, counted
    // from her last heartbeat until her requests get through again), which ends the slots
    // watching her.
    void cutInTheRoom()
    {
        constexpr int cutMs = 4000;
        QVERIFY2(BadNet::shape(300, 100, 0), qPrintable(BadNet::lastError()));
        QElapsedTimer live;
        live.start();
        QVERIFY(!untilLive(m_ways, live, Wait, {}).contains(-1));
        QVERIFY2(BadNet::cut(), qPrintable(BadNet::lastError()));
        QElapsedTimer cut;
        cut.start();
        for (const Way &way : m_ways)
            QTRY_VERIFY_WITH_TIMEOUT(!way.viewer->area("uiD").value(u"picture"_s).toBool()
                    && way.viewer->area("uiD").value(u"notice"_s).toString() == lostNotice,
                cutMs);
        qInfo().noquote() << u"figures: cut | both slots without picture, with the notice, "
                             "%1 ms into the cut"_s.arg(cut.elapsed());
        QTest::qWait(int(cutMs - cut.elapsed()));
        QVERIFY2(BadNet::restore(), qPrintable(BadNet::lastError()));
        QElapsedTimer back;
        back.start();
        // Seen: 5.0 to 6.9 s: the try under way when the link came back, then certificate
        // check, session and streams, about 20 round trips at 300 ms.
        checkBack(u"cut"_s, back, 9000, {});
        if (QTest::currentTestFailed())
            return;
        for (MemberProcess *member : { &m_anna, &m_bruno })
            QCOMPARE(member->kind(), u"chatroom2"_s);
    }
};

QTEST_GUILESS_MAIN(TestBadMedia)
#include "tst_badmedia.moc"
