// A stream lasts only as long as the right to it: a block between viewer and owner refuses the
// play and ends one under way, on the origin and on an edge; a sign-out ends what the token
// played or published, a suspension all that the member played and published.
#include "../server/redisinstance.h"
#include "incomingstream.h"
#include "mediaconnection.h"
#include "mediapublisher.h"
#include "mediascreen.h"
#include "mediaservices.h"
#include "outgoingstream.h"
#include "relayedcamera.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Ceiling for one wait, not a pause: the waits return as soon as their condition holds, so a long
// value costs time only when a test fails.
constexpr int waitMs = 10'000;
// How long a player is given to show that nothing comes.
constexpr int silenceMs = 2500;
const QColor annaMark = RelayedCamera::annaMark;

} // namespace

// The slots run in the order they are declared and share one origin and one edge. Blocks are not
// lifted and a suspension is not undone, so each case takes a member of its own; reusing a name
// would carry an earlier refusal into a later test.
class TestMediaRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Done before the relay starts below; a failure here ends the setup and with it the tests.
        QVERIFY(m_relay.writeKey());
        QStringList arguments;
        QString error;
        // Redis is optional. Without it the argument list stays empty, the relay starts all the
        // same, and the suspension test skips itself.
        if (RedisInstance::available()) {
            QVERIFY2(m_redis.start(&error), qPrintable(error));
            // The prefix has to match the one given to the moderation command in the suspension
            // test, or the two processes would use different names in Redis.
            arguments << m_redis.serverArguments() << u"--redis-prefix"_s << u"rights:"_s;
        }
        // Anna is on camera under her own name throughout.
        error = m_relay.start(arguments, waitMs);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void blockEndsTheStream_data()
    {
        // The four rows cross the place of the play with the side that blocks, since either side's
        // block must part the pair.
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("onEdge");
        QTest::addColumn<bool>("ownerBlocks");
        QTest::addRow("origin, the owner blocks") << u"Bruno"_s << false << true;
        QTest::addRow("origin, the viewer blocks") << u"Chloe"_s << false << false;
        QTest::addRow("edge, the owner blocks") << u"Denis"_s << true << true;
        QTest::addRow("edge, the viewer blocks") << u"Emile"_s << true << false;
    }

    void blockEndsTheStream()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, onEdge);
        QFETCH(bool, ownerBlocks);
        const QString &host = onEdge ? m_edge.host() : m_services.mediaHost();
        const QByteArray token = m_services.token(viewer);
        MediaScreen before;
        const auto watching = play(host, token, before);
        // Five pictures carrying Anna's mark prove that the play was allowed and running, so the
        // stop seen later cannot be a refusal at the start.
        QTRY_VERIFY_WITH_TIMEOUT(before.frames >= 5 && before.shows(annaMark), waitMs);
        QSignalSpy stopped(watching.get(), &IncomingStream::stopped);

        // The token tells who blocks and the name who is blocked: for Bruno, Anna's token names
        // him; for Chloe, her own token names Anna.
        QVERIFY(ownerBlocks ? m_services.block(m_services.token(u"Anna"_s), viewer)
                            : m_services.block(token, u"Anna"_s));
        QVERIFY(stopped.wait(waitMs));
        // The next play is refused outright.
        MediaScreen after;
        const auto again = play(host, token, after);
        // The wait counts signals emitted while it runs, so nothing that turns the event loop may
        // come between the play, this spy and the wait.
        QSignalSpy refused(again.get(), &IncomingStream::stopped);
        QVERIFY(refused.wait(waitMs));
        // A stop alone would also fit a play that was let in and then cut; zero pictures shows it
        // never began.
        QCOMPARE(after.frames, 0);
    }

    void signOutEndsTheStream_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("onEdge");
        QTest::addRow("play on the origin") << u"Felix"_s << false;
        QTest::addRow("play on the edge") << u"Gaelle"_s << true;
    }

    void signOutEndsTheStream()
    {
        QFETCH(QString, member);
        QFETCH(bool, onEdge);
        const QByteArray token = m_services.token(member);
        MediaScreen screen;
        const auto watching = play(onEdge ? m_edge.host() : m_services.mediaHost(), token, screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames >= 5, waitMs);
        QSignalSpy stopped(watching.get(), &IncomingStream::stopped);
        // The same token that stands in the play's address is signed out, so the stream must end
        // although no block exists.
        QVERIFY(m_services.signOut(token));
        QVERIFY(stopped.wait(waitMs));
    }

    void signOutEndsThePublishing()
    {
        const QByteArray token = m_services.token(u"Hugo"_s);
        // Declared before the stream that is given its address, so it is destroyed after it.
        SyntheticSource camera({ .size = { 160, 120 }, .mark = annaMark });
        OutgoingStream stream(
            MediaConnection::address(m_services.mediaHost()).toUtf8() + "/Hugo?token=" + token,
            u"Hugo"_s, &camera);
        QVERIFY(QSignalSpy(&stream, &OutgoingStream::publishing).wait(waitMs));
        QSignalSpy stopped(&stream, &OutgoingStream::stopped);
        QVERIFY(m_services.signOut(token));
        QVERIFY(stopped.wait(waitMs));
    }

    void suspensionEndsTheStreams()
    {
        // Checked before anything is opened, so a skipped run leaves no stream behind.
        if (!RedisInstance::available())
            QSKIP("redis-server is not installed: a suspension reaches the server through it");
        // Julie is on camera and watches Anna on the edge.
        const QByteArray token = m_services.token(u"Julie"_s);
        SyntheticSource camera({ .size = { 160, 120 }, .mark = annaMark });
        OutgoingStream own(
            MediaConnection::address(m_services.mediaHost()).toUtf8() + "/Julie?token=" + token,
            u"Julie"_s, &camera);
        QVERIFY(QSignalSpy(&own, &OutgoingStream::publishing).wait(waitMs));
        MediaScreen screen;
        const auto watching = play(m_edge.host(), token, screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames >= 5, waitMs);
        // Both spies are in place before the command runs, so a stop is recorded whenever it
        // comes.
        QSignalSpy published(&own, &OutgoingStream::stopped);
        QSignalSpy played(watching.get(), &IncomingStream::stopped);

        QProcess moderate;
        // The suspension is made by a separate process on the same data path, Redis server and
        // prefix as the running server.
        moderate.start(qEnvironmentVariable("VELUNOR_SERVER_BIN"),
            QStringList { u"moderate"_s, u"--data"_s, m_services.dataPath(), u"--redis-prefix"_s,
                u"rights:"_s }
                + m_redis.serverArguments() + QStringList { u"suspend"_s, u"Julie"_s });
        QVERIFY(moderate.waitForFinished(waitMs));
        QCOMPARE(moderate.exitCode(), 0);
        // The two stops may come in either order. Waiting for one and then the other could miss a
        // second signal that arrived during the first wait, so the recorded signals are polled
        // together.
        QTRY_VERIFY_WITH_TIMEOUT(!published.isEmpty() && !played.isEmpty(), waitMs);
    }

    void othersWatchOn()
    {
        // Last: none of the above cut Anna's camera or a viewer whom nothing parts from her.
        MediaScreen screen;
        const auto watching = play(m_edge.host(), m_services.token(u"Ines"_s), screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames >= 5 && screen.shows(annaMark), waitMs);
        QSignalSpy stopped(watching.get(), &IncomingStream::stopped);
        const int before = screen.frames;
        QTest::qWait(silenceMs);
        // More than ten new pictures in 2.5 s, so above four a second: starting from 5, at least
        // 16 are needed. A stream that froze without signalling a stop fails here.
        QVERIFY(screen.frames > before + 10);
        QCOMPARE(stopped.size(), 0);
    }

private:
    // Plays Anna's camera from the given host with the right that the token carries. The stream is
    // handed the address of the screen's sink, so the caller declares the screen first and keeps
    // the returned pointer for as long as it wants to watch.
    std::unique_ptr<IncomingStream> play(
        const QString &host, const QByteArray &token, MediaScreen &screen)
    {
        const QByteArray url = MediaConnection::address(host).toUtf8() + "/Anna?token=" + token;
        return std::make_unique<IncomingStream>(
            url, u"Anna"_s, &screen.sink, QSize(160, 120), IncomingStream::Sound::LeftOut);
    }

    // Order matters: the relay is destroyed before the Redis server it may use, and the two
    // references below bind to parts of the relay, so they must follow it.
    RedisInstance m_redis;
    RelayedCamera m_relay;
    MediaServices &m_services = m_relay.services;
    LocalMediaServer &m_edge = m_relay.edge;
};

QTEST_MAIN(TestMediaRights)
#include "tst_mediarights.moc"
