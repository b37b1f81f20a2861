#include "localmediaserver.h"
#include "mediaconnection.h"
#include "syntheticsource.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVideoSink>

using namespace Qt::StringLiterals;

static constexpr int statusTimeoutMs = 5000;

/// The connection's status against the real media server, and what a failed one allows.
class TestMediaConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void cleanupTestCase() { m_server.stop(); }

    void address()
    {
        QCOMPARE(
            MediaConnection::address(u"10.1.2.3"_s), u"rtmp://10.1.2.3/mivra/enregistrements"_s);
    }

    void status_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("status");
        QTest::addRow("server") << MediaConnection::address(m_server.host())
                                << u"NetConnection.Connect.Success"_s;
        const QString nobody = u"127.0.0.1:"_s + QString::number(LocalMediaServer::freePort());
        QTest::addRow("nothing listening")
            << MediaConnection::address(nobody) << u"NetConnection.Connect.Failed"_s;
        // The server hangs up on an application it does not serve.
        QTest::addRow("unknown application")
            << u"rtmp://%1/mivra/autre"_s.arg(m_server.host()) << u"NetConnection.Connect.Failed"_s;
    }

    void status()
    {
        QFETCH(QString, address);
        QFETCH(QString, status);
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        QSignalSpy connected(&connection, &MediaConnection::connected);
        connection.connectTo(address);
        QVERIFY(statuses.wait(statusTimeoutMs));
        QCOMPARE(statuses.first().first().toString(), status);

        const bool success = status == u"NetConnection.Connect.Success"_s;
        QCOMPARE(connected.size(), success ? 1 : 0);
        QCOMPARE(connection.isConnected(), success);
        // Nothing is set up on a connection that did not succeed.
        SyntheticSource source;
        QVideoSink sink;
        QCOMPARE(connection.publish(u"membre"_s, &source) != nullptr, success);
        QCOMPARE(connection.play(u"membre"_s, &sink, { 160, 120 }) != nullptr, success);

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
        connection.connectTo(MediaConnection::address(m_server.host()));
        connection.close();
        QVERIFY(!statuses.wait(500));
    }

    void closeDoesNotWaitForSilentServer()
    {
        // Takes the connection and never answers the handshake.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        connection.connectTo(MediaConnection::address(u"127.0.0.1:%1"_s.arg(silent.serverPort())));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), statusTimeoutMs);
        QElapsedTimer clock;
        clock.start();
        connection.close();
        // The handshake's own time-out is 10 s: closing must not sit it out.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(statuses.isEmpty());
    }

    void serverGoneReportsClosed()
    {
        LocalMediaServer server;
        QVERIFY(server.start());
        MediaConnection connection;
        QSignalSpy statuses(&connection, &MediaConnection::statusChanged);
        connection.connectTo(MediaConnection::address(server.host()));
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 1, statusTimeoutMs);
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 2, statusTimeoutMs);
        QCOMPARE(statuses.last().first().toString(), u"NetConnection.Connect.Closed"_s);
        QVERIFY(!connection.isConnected());
    }

private:
    LocalMediaServer m_server;
};

QTEST_MAIN(TestMediaConnection)
#include "tst_mediaconnection.moc"
