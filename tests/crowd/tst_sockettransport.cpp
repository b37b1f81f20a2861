// The load run's transport: a refused connection is tried again later, not from within its own
// error; a request a balancer answers 502 goes again once, with its key.
#include "app/ops/mail.h"
#include "epollset.h"
#include "sockettransport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

// Unlike the crowd tests, these run on real sockets and real time against the local host, so their
// waits last as long as they say.
class SocketTransportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedConnectionWaitsAndFails();
    void balancerErrorIsSentAgainOnce_data();
    void balancerErrorIsSentAgainOnce();
};

namespace {

// A writing operation is chosen because it carries an Idempotency-Key, which the second test reads
// back from the raw request.
Request writingRequest()
{
    return ops::envoimessage(u"Zoe"_s, u"salut"_s, {});
}

// Content-Length matches the two bytes of "ok", so the client knows where the answer ends while
// the connection stays open.
QByteArray answer(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: 2\r\n\r\nok";
}

} // namespace

void SocketTransportTest::refusedConnectionWaitsAndFails()
{
    quint16 port = 0;
    {
        // The system picks a free port for the probe, and the end of the block closes it again.
        // The number then belongs to a port that refuses connections.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } // nobody listens there now
    OperationStats stats;
    QElapsedTimer clock;
    clock.start();
    EpollSet sockets;
    SocketTransport transport(port, sockets, stats, clock);
    // No descriptor left: the socket fails as it is made, within send() itself.
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlimit saved = files;
    // Only the soft limit is lowered. The hard limit stays as it was, so the saved value can be
    // put back below.
    files.rlim_cur = rlim_t(QDir(u"/proc/self/fd"_s).entryList(QDir::Files).size());
    setrlimit(RLIMIT_NOFILE, &files);
    Reply *reply = transport.send(writingRequest());
    // The spy can be attached only once send() has returned, so a failure emitted inside send()
    // would be missed here and by any other caller.
    QSignalSpy failed(reply, &Reply::failed);
    QTest::qWait(300);
    setrlimit(RLIMIT_NOFILE, &saved);
    // Then refused by nobody listening; it keeps trying every 100 ms until its deadline.
    QTest::qWait(300);
    QCOMPARE_EQ(failed.count(), 0);
    // At least 600 ms have passed since send(), more than the 500 given here, so this call must
    // end the request with its single failure.
    transport.sweep(500);
    QCOMPARE_EQ(failed.count(), 1);
}

// The columns hold the statuses served in order, the number of requests expected, and whether the
// reply finishes. With 503 twice, the second error is final and no third request follows.
void SocketTransportTest::balancerErrorIsSentAgainOnce_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("answered");
    QTest::newRow("502 then 200") << QList<int> { 502, 200 } << 2 << true;
    QTest::newRow("503 twice") << QList<int> { 503, 503 } << 2 << false;
    QTest::newRow("404 is an answer") << QList<int> { 404 } << 1 << false;
}

void SocketTransportTest::balancerErrorIsSentAgainOnce()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, sent);
    QFETCH(bool, answered);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QByteArray> keys;
    QList<int> left = statuses;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
            const QByteArray head = peer->readAll();
            const qsizetype at = head.indexOf("Idempotency-Key: ");
            // 17 is the length of "Idempotency-Key: ", so the slice runs from the first character
            // of the value up to the carriage return that ends the header line.
            keys << head.mid(at + 17, head.indexOf('\r', at) - at - 17);
            if (!left.isEmpty())
                peer->write(answer(left.takeFirst()));
        });
    });
    OperationStats stats;
    QElapsedTimer clock;
    clock.start();
    EpollSet sockets;
    SocketTransport transport(server.serverPort(), sockets, stats, clock);
    Reply *reply = transport.send(writingRequest());
    QSignalSpy finished(reply, &Reply::finished);
    QSignalSpy failed(reply, &Reply::failed);
    QTRY_COMPARE_EQ(finished.count() + failed.count(), 1);
    QCOMPARE_EQ(finished.count() == 1, answered);
    QCOMPARE_EQ(keys.size(), sent);
    QVERIFY(!keys.first().isEmpty());
    // The repeat must carry the key of the first request, since an equal key is what lets a server
    // recognise the same write instead of storing it twice.
    QCOMPARE_EQ(keys.last(), keys.first());
    // Only repeats are counted: two requests make 1, and the single request answered 404 makes 0.
    QCOMPARE_EQ(stats.retried, sent - 1);
}

QTEST_GUILESS_MAIN(SocketTransportTest)
#include "tst_sockettransport.moc"
