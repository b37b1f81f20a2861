// A media edge: viewers play from it what was published on the origin, each asked about at the
// reference server with his own token; the edge pulls from the origin with the relay key.
#include "incomingstream.h"
#include "mediaconnection.h"
#include "mediapublisher.h"
#include "mediascreen.h"
#include "mediaservices.h"
#include "outgoingstream.h"
#include "relayedcamera.h"
#include "syntheticsource.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitMs = 10'000;
const QColor annaMark = RelayedCamera::annaMark;
const QByteArray forged(64, 'a');

} // namespace

class TestMediaRelay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_relay.writeKey());
        const QString failure = m_relay.start({}, waitMs);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        for (const QString &pseudo : { u"Anna"_s, u"Bruno"_s, u"Chloe"_s, u"Denis"_s })
            QVERIFY(!m_services.token(pseudo).isEmpty());
        m_revoked = m_services.token(u"Denis"_s);
        QVERIFY(m_services.signOut(m_revoked));
    }

    void twoViewersOnTheEdge()
    {
        // Both get the origin's pictures through the one pull the edge makes.
        MediaScreen bruno, chloe;
        const auto first = play(u"Anna"_s, "token=" + m_services.token(u"Bruno"_s), bruno);
        const auto second = play(u"Anna"_s, "token=" + m_services.token(u"Chloe"_s), chloe);
        QTRY_VERIFY_WITH_TIMEOUT(bruno.frames >= 5 && bruno.shows(annaMark), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(chloe.frames >= 5 && chloe.shows(annaMark), waitMs);
    }

    void refusedOnTheEdge_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addRow("no token") << QByteArray();
        QTest::addRow("forged token") << "token=" + forged;
        QTest::addRow("revoked token") << "token=" + m_revoked;
        // The relay key opens the origin to edges, not the edge to viewers.
        QTest::addRow("the relay key as the query") << "pageurl=" + keyText();
    }

    void refusedOnTheEdge()
    {
        QFETCH(QByteArray, query);
        MediaScreen screen;
        const auto stream = play(u"Anna"_s, query, screen);
        QSignalSpy stopped(stream.get(), &IncomingStream::stopped);
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames > 0 || !stopped.isEmpty(), waitMs);
        QCOMPARE(screen.frames, 0);
    }

    void originRefusesPlaysWithoutTheKey()
    {
        // What the edge's pull would be without its key: a play with no token on the origin.
        const QByteArray url = MediaConnection::address(m_services.mediaHost()).toUtf8() + "/Anna";
        MediaScreen screen;
        IncomingStream stream(
            url, u"Anna"_s, &screen.sink, { 160, 120 }, IncomingStream::Sound::LeftOut);
        QSignalSpy stopped(&stream, &IncomingStream::stopped);
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames > 0 || !stopped.isEmpty(), waitMs);
        QCOMPARE(screen.frames, 0);
    }

    // Chloe's token is valid for her own name, so the refusal comes from publishing on the edge
    // and not from who she is.
    void noPublishingOnTheEdge()
    {
        const QByteArray url = MediaConnection::address(m_edge.host()).toUtf8()
            + "/Chloe?token=" + m_services.token(u"Chloe"_s);
        SyntheticSource camera({ .size = { 160, 120 }, .mark = annaMark });
        OutgoingStream stream(url, u"Chloe"_s, &camera);
        // Attached before the wait, so it also counts a publication that starts and is then
        // stopped.
        QSignalSpy publishing(&stream, &OutgoingStream::publishing);
        QVERIFY(QSignalSpy(&stream, &OutgoingStream::stopped).wait(waitMs));
        QCOMPARE(publishing.size(), 0);
    }

private:
    std::unique_ptr<IncomingStream> play(
        const QString &name, const QByteArray &query, MediaScreen &screen)
    {
        QByteArray url = MediaConnection::address(m_edge.host()).toUtf8() + '/' + name.toUtf8();
        if (!query.isEmpty())
            url += '?' + query;
        return std::make_unique<IncomingStream>(
            url, name, &screen.sink, QSize(160, 120), IncomingStream::Sound::LeftOut);
    }

    QByteArray keyText() const
    {
        QFile file(m_relay.keyFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    RelayedCamera m_relay;
    MediaServices &m_services = m_relay.services;
    LocalMediaServer &m_edge = m_relay.edge;
    QByteArray m_revoked;
};

QTEST_MAIN(TestMediaRelay)
#include "tst_mediarelay.moc"
