/*
 * Checks how a connection builds its addresses and which statuses it reports when it succeeds,
 * fails, is closed early or loses its server. One pair of servers and one member's token, made in
 * initTestCase(), serve the whole run. Tests that stop a media server start one of their own,
 * which still asks the shared reference server. Signal spies record the statuses, so both their
 * order and their absence can be checked.
 */
#include "mediaconnection.h"
#include "mediaservices.h"
#include "syntheticsource.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVideoSink>

using namespace Qt::StringLiterals;

// Upper bound for one status to arrive; a passing test goes on as soon as it does.
static constexpr int statusTimeoutMs = 5000;

/// The connection's status against the real media server, and what a failed one allows.
class TestMediaConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Started before the token is asked for, since registering the member needs the reference
        // server running.
        QVERIFY2(m_services.start(), qPrintable(m_services.error()));
        m_token = m_services.token(u"membre"_s);
        QVERIFY(!m_token.isEmpty());
    }

    void address()
    {
        QCOMPARE(
            MediaConnection::address(u"10.1.2.3"_s), u"rtmp://10.1.2.3/mivra/enregistrements"_s);
    }

    void streamUrl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("url");
        QTest::addRow("pseudonym and token")
            << u"Lucie"_s << QByteArray("0a1b")
            << QByteArray("rtmp://h/mivra/enregistrements/Lucie?token=0a1b");
        QTest::addRow("no token, no query")
            << u"Lucie"_s << QByteArray() << QByteArray("rtmp://h/mivra/enregistrements/Lucie");
        // Nothing of a name reaches the query, nor of a token beyond its own field.
        QTest::addRow("characters of their own")
            << u"zoé?token=x&n=1/../y"_s << QByteArray("a+b&name=c")
            << QByteArray("rtmp://h/mivra/enregistrements/zo%C3%A9%3Ftoken%3Dx%26n%3D1%2F..%2Fy"
                          "?token=a%2Bb%26name%3Dc");
    }

    // The expected addresses are compared byte for byte. In the last row é becomes its two UTF-8
    // bytes %C3%A9 and each slash %2F, so the name stays one path segment, while dots pass
    // unchanged.
    void streamUrl()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, url);
        QCOMPARE(MediaConnection::streamUrl(u"rtmp://h/mivra/enregistrements"_s, name, token), url);
    }

    void status_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("status");
        QTest::addRow("server") << MediaConnection::address(m_services.mediaHost())
                                << u"NetConnection.Connect.Success"_s;
        // A port found free just before, so that the connection attempt meets no listener.
        const QString nobody = u"127.0.0.1:"_s + QString::number(LocalMediaServer::freePort());
        QTest::addRow("nothing listening")
            << MediaConnection::address(nobody) << u"NetConnection.Connect.Failed"_s;
        // The server hangs up on an application it does not serve.
        QTest::addRow("unknown application") << u"rtmp://%1/mivra/autre"_s.arg(
            m_services.mediaHost()) << u"NetConnection.Connect.Failed"_s;
    }

    // Each row goes through the whole life of a connection: one status, what it then allows, and
    // closing.
    void status()
    {
        QFETCH(QString, address);
        QFETCH(QString, status);
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        QSignalSpy connected(&connection, &MediaConnection::connected);
        connection.connectTo(address, m_token);
        // Only signals emitted during the wait count, so the status has to come from the event
        // loop, after connectTo() has returned.
        QVERIFY(statuses.wait(statusTimeoutMs));
        QCOMPARE(statuses.first().first().toString(), status);

        const bool success = status == u"NetConnection.Connect.Success"_s;
        // The connected signal goes with the success status alone: one for the server row, none
        // for the two failures.
        QCOMPARE(connected.size(), success ? 1 : 0);
        QCOMPARE(connection.isConnected(), success);
        // Nothing is set up on a connection that did not succeed.
        SyntheticSource source;
        QVideoSink sink;
        QCOMPARE(connection.publish(u"membre"_s, &source) != nullptr, success);
        QCOMPARE(connection.play(u"membre"_s, &sink, { 160, 120 }) != nullptr, success);

        // Checked with no wait in between, so close() has to emit closed before it returns. This
        // holds for the failed rows too, where nothing was ever connected.
        QSignalSpy closed(&connection, &MediaConnection::closed);
        connection.close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!connection.isConnected());
    }

    void closeWhileConnecting()
    {
        // Closing at once must neither block nor let a late status through.
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        connection.connectTo(MediaConnection::address(m_services.mediaHost()), m_token);
        connection.close();
        // Here the wait running out is the success: half a second of event loop in which a queued
        // status would have been delivered.
        QVERIFY(!statuses.wait(500));
    }

    void closeDoesNotWaitForSilentServer()
    {
        // Takes the connection and never answers the handshake.
        QTcpServer silent;
        // Port 0 lets the system choose a free one, read back below with serverPort().
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        connection.connectTo(
            MediaConnection::address(u"127.0.0.1:%1"_s.arg(silent.serverPort())), m_token);
        // Makes sure the client has reached the server before closing; otherwise close() could
        // come before there was any handshake to interrupt.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), statusTimeoutMs);
        QElapsedTimer clock;
        clock.start();
        connection.close();
        // The handshake's own time-out is 10 s: closing must not sit it out.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // A connection closed by its own side during the handshake reports no failure either.
        QVERIFY(statuses.isEmpty());
    }

    void serverGoneReportsClosed()
    {
        // Its own media server, because stopping the shared one would break the other tests.
        LocalMediaServer server;
        QVERIFY(server.start(m_services.serviceUrl().authority()));
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        connection.connectTo(MediaConnection::address(server.host()), m_token);
        // The first status has to be in before the server stops, so that the second can only come
        // from the loss.
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 1, statusTimeoutMs);
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 2, statusTimeoutMs);
        QCOMPARE(statuses.last().first().toString(), u"NetConnection.Connect.Closed"_s);
        QVERIFY(!connection.isConnected());
    }

    void anotherListenerOnItsPortIsNoStart()
    {
        // Whatever took its port meanwhile (another test's server) answers there too.
        LocalMediaServer server;
        QVERIFY(server.start(m_services.serviceUrl().authority()));
        const quint16 port = server.host().section(u':', 1).toUShort();
        server.stop();
        QTcpServer other;
        // Has to succeed for the check below to mean anything: the port is free again after
        // stop(), and this listener now holds it.
        QVERIFY(other.listen(QHostAddress::LocalHost, port));
        // A bare connection to the port would succeed here, so resume() cannot take an answering
        // port as proof that its own server runs.
        QVERIFY(!server.resume());
    }

private:
    // Shared by all the tests and kept running until the test object is destroyed.
    MediaServices m_services;
    QByteArray m_token;
};

QTEST_MAIN(TestMediaConnection)
#include "tst_mediaconnection.moc"
