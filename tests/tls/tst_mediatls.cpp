#include "app/httptransport.h"
#include "app/rtmpmedia.h"
#include "app/transportsecurity.h"
#include "localtls.h"
#include "mediaconnection.h"
#include "mediascreen.h"
#include "mediaservices.h"
#include "outgoingstream.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

static constexpr int connectTimeoutMs = 8000;
static constexpr int firstFrameTimeoutMs = 10000;

/// Live video over rtmps:// through the real media server's TLS listener, with the client's own
/// media layer checking its certificate against the local authority.
class TestMediaTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_build.isValid());
        m_tls = makeLocalTls(m_build.path());
        QVERIFY2(!m_tls.isEmpty(), "the local certificates were not made");
        trust(u"ca"_s);
        m_services.media().setTls(m_tls + u"/server.pem"_s, m_tls + u"/server.key"_s);
        QVERIFY2(m_services.start(), qPrintable(m_services.error()));
    }

    void init() { trust(u"ca"_s); }

    // The member's stream published and played back, both over rtmps.
    void publishesAndPlays()
    {
        const std::unique_ptr<MediaLink> publisher = connected(u"annetls"_s);
        const std::unique_ptr<MediaLink> player = connected(u"brunotls"_s);
        QVERIFY(publisher->isConnected() && player->isConnected());
        MediaStream *own = publisher->publishCamera(u"annetls"_s, nullptr);
        QVERIFY(own);
        MediaScreen screen;
        QVERIFY(player->play(u"annetls"_s, &screen.sink, { 160, 120 }, MediaLink::Sound::LeftOut));
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames >= 3, firstFrameTimeoutMs);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("authority"); // the one trusted
        QTest::addColumn<QString>("host"); // empty: the server's rtmps:// listener
        QTest::addColumn<QString>("notice");
        QTest::addRow("untrusted certificate")
            << u"unknown-ca"_s << QString() << transportsecurity::mediaInsecureNotice();
        // Nothing listens there: the refusal comes before any attempt, which would time out.
        QTest::addRow("cleartext elsewhere")
            << u"ca"_s << u"192.0.2.1:1935"_s << transportsecurity::mediaCleartextNotice();
    }
    // Refused with the notice, and never connected: no stream carries the token.
    void refused()
    {
        QFETCH(QString, authority);
        QFETCH(QString, host);
        QFETCH(QString, notice);
        trust(authority);
        RtmpMediaFactory media({ CameraChoice::None }, member(u"refusetls"_s));
        const std::unique_ptr<MediaLink> link(media.connection(nullptr));
        QSignalSpy refusals(link.get(), &MediaLink::refused);
        QSignalSpy connections(link.get(), &MediaLink::connected);
        link->connectTo(MediaConnection::address(host.isEmpty() ? tlsHost() : host));
        QVERIFY(refusals.wait(2000));
        QCOMPARE(refusals.first().first().toString(), notice);
        QVERIFY(!connections.wait(500));
        QVERIFY(!link->isConnected());
    }

    // The session checks the certificate too (librtmp's own TLS checks none).
    void sessionChecksTheCertificate_data()
    {
        QTest::addColumn<QString>("authority");
        QTest::addColumn<QString>("status");
        QTest::addRow("local authority") << u"ca"_s << u"NetConnection.Connect.Success"_s;
        QTest::addRow("another authority") << u"unknown-ca"_s << u"NetConnection.Connect.Failed"_s;
    }
    void sessionChecksTheCertificate()
    {
        QFETCH(QString, authority);
        QFETCH(QString, status);
        MediaTuning::current().caFile = (m_tls + u'/' + authority + u".pem"_s).toLocal8Bit();
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        connection.connectTo(MediaConnection::address(tlsHost()), {});
        MediaTuning::current().caFile.clear();
        QVERIFY(statuses.wait(connectTimeoutMs));
        QCOMPARE(statuses.first().first().toString(), status);
    }

    // FFmpeg checks the certificate itself, whatever the session says: a publish against an
    // authority that did not sign it sends nothing.
    void streamsCheckTheCertificate_data()
    {
        QTest::addColumn<QString>("authority");
        QTest::addColumn<bool>("published");
        QTest::addRow("local authority") << u"ca"_s << true;
        QTest::addRow("another authority") << u"unknown-ca"_s << false;
    }
    void streamsCheckTheCertificate()
    {
        QFETCH(QString, authority);
        QFETCH(bool, published);
        // The session trusts the local authority; the stream only the row's.
        MediaTuning::current().caFile = (m_tls + u"/ca.pem"_s).toLocal8Bit();
        MediaConnection connection;
        QSignalSpy success(&connection, &MediaConnection::connected);
        connection.connectTo(MediaConnection::address(tlsHost()), m_services.token(u"cleo"_s));
        QVERIFY(success.wait(connectTimeoutMs));
        MediaTuning::current().caFile = (m_tls + u'/' + authority + u".pem"_s).toLocal8Bit();
        SyntheticSource source({ .size = { 160, 120 } });
        OutgoingStream *stream = connection.publish(u"cleo"_s, &source);
        MediaTuning::current().caFile.clear();
        QVERIFY(stream);
        QSignalSpy publishing(stream, &OutgoingStream::publishing);
        QSignalSpy stopped(stream, &OutgoingStream::stopped);
        QVERIFY(QTest::qWaitFor(
            [&] { return !publishing.isEmpty() || !stopped.isEmpty(); }, connectTimeoutMs));
        QCOMPARE(!publishing.isEmpty(), published);
    }

private:
    QString tlsHost() { return m_services.media().tlsHost(); }

    /// Makes `name`.pem of the local folder the one extra authority the client trusts.
    void trust(const QString &name)
    {
        qputenv("VELUNOR_CA_FILE", (m_tls + u'/' + name + u".pem"_s).toUtf8());
    }

    std::shared_ptr<Transport> member(const QString &pseudo)
    {
        auto transport = std::make_shared<HttpTransport>(m_services.serviceUrl());
        transport->setToken(m_services.token(pseudo));
        return transport;
    }

    /// A link of the member `pseudo` to the rtmps:// listener, once connected.
    std::unique_ptr<MediaLink> connected(const QString &pseudo)
    {
        RtmpMediaFactory media(
            { CameraChoice::Synthetic, { .size = { 320, 240 } } }, member(pseudo));
        std::unique_ptr<MediaLink> link(media.connection(nullptr));
        QSignalSpy success(link.get(), &MediaLink::connected);
        link->connectTo(MediaConnection::address(tlsHost()));
        if (!success.wait(connectTimeoutMs))
            qWarning("%s: no connection over rtmps", qPrintable(pseudo));
        return link;
    }

    QTemporaryDir m_build;
    QString m_tls;
    MediaServices m_services;
};

QTEST_MAIN(TestMediaTls)
#include "tst_mediatls.moc"
