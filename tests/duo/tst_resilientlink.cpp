// A screen's media connection through breaks: made again with bounded back-off, its streams
// published and played again on the new one, the areas telling the member meanwhile.
#include "app/resilientlink.h"
#include "app/videoarea.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString lostNotice = u"Connexion vidéo perdue, reconnexion…"_s;
const QString played = u"play Paul sound 320x240"_s;
// Default values, shared so that expected delays follow the policy's fields rather than fixed
// numbers.
const BackoffPolicy policy;
} // namespace

class TestResilientLink : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // The link under test sits on the fake media, and the area shows its partner stream. init()
    // and cleanup() run around each test row, so each starts with new objects.
    std::unique_ptr<ResilientLink> m_link;
    std::unique_ptr<VideoArea> m_area;
    MediaStream *m_own = nullptr;
    MediaStream *m_partner = nullptr;

    FakeMedia &media() { return *m_env->media; }
    /// Each try so far: its connect entry in the log.
    qsizetype tries() const { return m_env->media->log.count(u"connect rtmp://m/app"_s); }

private Q_SLOTS:
    void delays_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("unit");
        QTest::addColumn<int>("expected");
        // The cap for an attempt is firstMs doubled that many times, held at ceilingMs, and the
        // unit picks a point between half the cap and all of it. Attempt 2 with unit 1.0 gives
        // firstMs * 4; attempt 1000 with unit 0.5 gives three quarters of the ceiling.
        QTest::newRow("first, least jitter") << 0 << 0.0 << policy.firstMs / 2;
        QTest::newRow("first, most jitter") << 0 << 1.0 << policy.firstMs;
        QTest::newRow("doubles") << 2 << 1.0 << policy.firstMs * 4;
        QTest::newRow("ceiling") << 5 << 1.0 << policy.ceilingMs;
        QTest::newRow("ceiling, least jitter") << 9 << 0.0 << policy.ceilingMs / 2;
        QTest::newRow("far on, no overflow") << 1000 << 0.5 << policy.ceilingMs * 3 / 4;
    }
    void delays()
    {
        QFETCH(int, attempt);
        QFETCH(double, unit);
        QFETCH(int, expected);
        QCOMPARE(Reconnector::delayMs(attempt, unit), expected);
    }

    // A member in a duo: the own camera published, the partner played in the area.
    void init()
    {
        // The environment comes first because the link is built on its fake media.
        m_env = std::make_unique<TestEnv>();
        m_link = std::make_unique<ResilientLink>(media(), nullptr);
        m_area = std::make_unique<VideoArea>();
        m_link->connectTo(u"rtmp://m/app"_s);
        media().last()->succeed();
        m_own = m_link->publishCamera(u"Lea"_s, nullptr);
        m_partner = m_link->play(u"Paul"_s, nullptr, { 320, 240 }, MediaLink::Sound::Played);
        QVERIFY(m_own && m_partner);
        m_area->setNotice(u"En attente de la vidéo de Paul"_s);
        m_area->show(m_partner);
        // The waiting notice is set before this, and it is the text that returns once pictures are
        // back.
        followRecovery(*m_area, m_partner);
        media().stream(played)->setShowing(true);
        QVERIFY(m_area->hasPicture());
        // Tests then read just what they caused; the first connect is gone too, so tries() starts
        // at 0.
        media().log.clear();
    }
    void cleanup()
    {
        // Taken down in reverse: the area shows the link's stream, and the link uses the
        // environment's media.
        m_area.reset();
        m_link.reset();
        m_env.reset();
    }

    void breakThenBack()
    {
        // Made after the first connection succeeded, so the spies count only what the recovery
        // signals.
        QSignalSpy connected(m_link.get(), &MediaLink::connected);
        QSignalSpy lost(m_link.get(), &MediaLink::lost);
        FakeMediaLink *first = media().last();
        first->fail();
        QCOMPARE(media().log,
            QStringList({ u"close publish Lea"_s, u"close play Paul"_s, u"close connection"_s }));
        QVERIFY(!m_area->hasPicture());
        QCOMPARE(m_area->notice(), lostNotice);

        // The server still refuses: tries keep coming, never further apart than the ceiling.
        for (int i = 0; i < 6; ++i) {
            const qsizetype before = tries();
            // No delay exceeds the ceiling, so one step of that length lets the waiting try start.
            // The next is not scheduled until this try fails, so the count rises by exactly one.
            m_env->clock->advance(policy.ceilingMs);
            QCOMPARE(tries(), before + 1);
            media().last()->fail();
        }
        m_env->clock->advance(policy.ceilingMs);
        FakeMediaLink *second = media().last();
        QVERIFY(second != first);
        second->succeed();
        // The same streams again, on the new connection; the screen is told nothing.
        QCOMPARE(
            media().log.mid(media().log.size() - 2), QStringList({ u"publish Lea"_s, played }));
        QCOMPARE(connected.count(), 0);
        QCOMPARE(lost.count(), 0);
        // A new connection is not enough to lift the notice: the area waits for pictures.
        QCOMPARE(m_area->notice(), lostNotice);
        media().stream(played)->setShowing(true);
        QVERIFY(m_area->hasPicture());
        QCOMPARE(m_area->notice(), u"En attente de la vidéo de Paul"_s);
        QCOMPARE(m_partner->recovery(), MediaStream::Recovery::None);
    }

    void givesUp()
    {
        QSignalSpy lost(m_link.get(), &MediaLink::lost);
        media().last()->fail();
        // Small steps let a new try be failed soon after it starts. The extra ceilingMs leaves
        // room for a wait already running when the time limit passes.
        for (qint64 t = 0; t <= policy.giveUpMs + policy.ceilingMs; t += 100) {
            m_env->clock->advance(100);
            // Skips steps with no open try: once a link has failed, the log does not end with a
            // connect entry until the next try begins.
            if (media().last()->isConnected() || !media().log.endsWith(u"connect rtmp://m/app"_s))
                continue;
            media().last()->fail();
        }
        QCOMPARE(lost.count(), 1);
        QCOMPARE(m_area->notice(), u"Connexion vidéo perdue"_s);
        const qsizetype after = tries();
        m_env->clock->advance(10 * policy.ceilingMs);
        QCOMPARE(tries(), after);
    }

    void streamStops_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("stalls");
        QTest::addColumn<QStringList>("reopened");
        // The connection carries what is published: it is made again, with both streams.
        QTest::newRow("published")
            << true << false
            << QStringList { u"close publish Lea"_s, u"close play Paul"_s, u"close connection"_s,
                   u"connect rtmp://m/app"_s, u"publish Lea"_s, played };
        // A played stream whose publisher went: it alone is played again.
        QTest::newRow("played") << false << false << QStringList { u"close play Paul"_s, played };
        // Its pictures stop coming while the connection seems up (a silent link).
        QTest::newRow("played, pictures stop")
            << false << true << QStringList { u"close play Paul"_s, played };
    }
    void streamStops()
    {
        QFETCH(bool, published);
        QFETCH(bool, stalls);
        QFETCH(QStringList, reopened);
        FakeStream *stream = media().stream(published ? u"publish Lea"_s : played);
        if (stalls)
            stream->setShowing(false);
        else
            stream->stop();
        QCOMPARE(m_area->notice(), lostNotice);
        // The first delay is at most firstMs, so this reaches the reopening whatever the jitter.
        m_env->clock->advance(policy.firstMs);
        // Losing the published stream makes a new link, which must be accepted here; in the played
        // rows the connection is still up.
        if (!media().last()->isConnected())
            media().last()->succeed();
        QCOMPARE(media().log, reopened);
    }

    void closedWhileWaiting()
    {
        media().last()->fail();
        m_area->clear();
        m_link->close();
        // The break left a retry waiting, and close() has to cancel it.
        QCOMPARE(m_env->clock->activeTimers(), 0);
        const qsizetype before = tries();
        m_env->clock->advance(10 * policy.ceilingMs);
        QCOMPARE(tries(), before);
    }
};

QTEST_GUILESS_MAIN(TestResilientLink)
#include "tst_resilientlink.moc"
