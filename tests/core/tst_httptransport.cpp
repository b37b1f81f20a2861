#include "app/httptransport.h"
#include "cast.h"
#include "rawhttp.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/// A bare HTTP server that reads the first `drops` requests whole and closes the connection
/// without answering, as a server dropping a kept-alive connection does (or holds them
/// unanswered, as a cut link does, or refuses them with 401); answers the others.
class DroppingServer : public QTcpServer {
public:
    enum Fault { Drop, Hold, Refuse };
    explicit DroppingServer(int drops, Fault fault = Drop)
        : m_drops(drops)
        , m_fault(fault)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
        m_clock.start();
    }
    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(serverPort())); }

    QList<RawMessage> requests;
    QList<qint64> arrivals; ///< each request's, in ms since the server began

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (auto request = RawMessage::take(buffer)) {
            requests << *request;
            arrivals << m_clock.elapsed();
            if (m_drops > 0) {
                --m_drops;
                if (m_fault == Refuse)
                    socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
                else if (m_fault == Drop)
                    socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 8\r\n\r\n{\"ok\":1}");
        }
    }

    int m_drops;
    Fault m_fault;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QElapsedTimer m_clock;
};

/// A server whose listening queue is full until open(): every SYN to it is dropped, as through
/// a cut link, and the client's system tries again after its pause (1 s at first). Counts the
/// connections it takes and answers each request.
class Blackhole : public QTcpServer {
public:
    Blackhole()
    {
        setListenBacklogSize(0); // the system then queues one connection, the filler's
        listen(QHostAddress::LocalHost, 0);
        pauseAccepting();
        m_filler.connectToHost(QHostAddress::LocalHost, serverPort());
        m_filler.waitForConnected(1000);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                if (socket->peerPort() == m_filler.localPort())
                    continue;
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    while (auto request = RawMessage::take(m_buffers[socket])) {
                        requests << *request;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n{\"ok\":1}");
                    }
                });
            }
        });
    }
    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(serverPort())); }
    void open() { resumeAccepting(); }

    int connections = 0;
    QList<RawMessage> requests;

private:
    QTcpSocket m_filler;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

QStringList transportLines;

// A message handler is a plain function without captures, hence the list at namespace scope.
// Messages of other categories are swallowed while it is installed.
void keepTransportLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "velunor.transport") == 0)
        transportLines << message;
}

} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT

    QHttpServer m_server;
    QHttpServer m_other;
    quint16 m_port = 0;
    quint16 m_otherPort = 0;
    QByteArray m_lastBody;
    QByteArray m_lastAuth;
    QByteArray m_otherAuth;
    // Owns the responders of the silent route, so that its requests stay pending instead of ending
    // with the handler.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;

    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(m_port)); }

    // Both flags stay false when the wait ran out, so a test that expects a failure doesn't
    // mistake silence for one.
    struct Outcome {
        bool finished = false;
        bool failed = false;
        QByteArray body;
    };
    Outcome run(HttpTransport &transport, const Request &request)
    {
        // The spies are attached after send returns, so the outcome has to arrive through the
        // event loop; a signal emitted inside send would be missed.
        Reply *reply = transport.send(request);
        QSignalSpy done(reply, &Reply::finished);
        QSignalSpy failed(reply, &Reply::failed);
        (void)QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, 5000);
        Outcome out { !done.isEmpty(), !failed.isEmpty(), {} };
        if (out.finished)
            out.body = done.first().first().toByteArray();
        // The caller owns the reply; its body has been copied out by now.
        delete reply;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route(u"/api/echo"_s, [this](const QHttpServerRequest &r) {
            m_lastBody = r.body();
            m_lastAuth = r.value("Authorization");
            return QHttpServerResponse("application/json", "{\"ok\":1}");
        });
        m_server.route(u"/api/refused"_s,
            [] { return QHttpServerResponse(QHttpServerResponse::StatusCode::Unauthorized); });
        m_server.route(
            u"/api/silent"_s, [this](const QHttpServerRequest &, QHttpServerResponder &&r) {
                m_held.push_back(
                    std::make_unique<QHttpServerResponder>(std::move(r))); // never answered
            });
        m_server.route(u"/api/big"_s, [] { return QByteArray(64 * 1024, 'x'); });
        m_server.route(u"/api/away"_s, [this] {
            QHttpServerResponse r(QHttpServerResponse::StatusCode::Found);
            // The port is read when a request comes in, so it doesn't matter that m_otherPort is
            // assigned only further down.
            r.addHeader("Location", u"http://127.0.0.1:%1/steal"_s.arg(m_otherPort).toUtf8());
            return r;
        });
        m_other.route(u"/steal"_s, [this](const QHttpServerRequest &r) {
            m_otherAuth = r.value("Authorization");
            return QByteArray("{\"ok\":1}");
        });
        // Port 0 lets the system pick a free one, so parallel runs don't collide.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        m_otherPort = m_other.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port && m_otherPort);
    }

    void postsFormBodyWithToken()
    {
        HttpTransport transport(base());
        transport.setToken("t0k3n");
        const auto out = run(
            transport, { u"echo"_s, { { u"pseudo"_s, u"zoé & co"_s }, { u"a"_s, u"1+1=2"_s } } });
        QVERIFY(out.finished);
        QCOMPARE(out.body, "{\"ok\":1}"_ba);
        QCOMPARE(m_lastAuth, "Bearer t0k3n"_ba);
        // Pairs keep the order given. The "é" goes out as its two UTF-8 bytes, a space as %20, and
        // "&", "+" and "=" inside values are escaped so that they can't be read as separators or
        // spaces.
        QCOMPARE(m_lastBody, "pseudo=zo%C3%A9%20%26%20co&a=1%2B1%3D2"_ba);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("status 401") << u"refused"_s;
        QTest::newRow("deadline") << u"silent"_s;
        QTest::newRow("body too large") << u"big"_s;
        QTest::newRow("redirect to another host") << u"away"_s;
    }
    void failures()
    {
        QFETCH(QString, path);
        // Small limits force the failures: the silent route runs out of time long before the 5000
        // ms that run waits, and the 64 KiB answer exceeds 16 KiB.
        HttpTransport transport(base(), { 300, 300, 16 * 1024 });
        transport.setToken("secret");
        // The member outlives each data row, so a value from an earlier one must not count.
        m_otherAuth.clear();
        const auto out = run(transport, { Operation(u"op"_s, path), {} });
        QVERIFY(out.failed);
        QVERIFY(!out.finished);
        // Following the redirect with the token would have filled this in.
        QVERIFY(m_otherAuth.isEmpty());
    }

    void resendAfterDroppedConnectionKeepsTheKey()
    {
        DroppingServer server(1);
        HttpTransport transport(server.base());
        const Request registration = ops::insertioninscrits(Cast::newcomer(u"Zoe"_s)).request;
        QVERIFY(run(transport, registration).finished);
        // Qt's network layer sent the request again on a new connection, key and all.
        QCOMPARE(server.requests.size(), 2);
        const QByteArray key = server.requests[0].header("Idempotency-Key");
        QVERIFY(!key.isEmpty());
        QCOMPARE(server.requests[1].header("Idempotency-Key"), key);
        QCOMPARE(server.requests[1].body, server.requests[0].body);
        // A new request, even of the same operation and body, has a key of its own.
        QVERIFY(run(transport, registration).finished);
        QCOMPARE(server.requests.size(), 3);
        QCOMPARE_NE(server.requests[2].header("Idempotency-Key"), key);
        // A caller's own retry names the first try's key.
        Request retry = registration;
        retry.idempotencyKey = key;
        QVERIFY(run(transport, retry).finished);
        QCOMPARE(server.requests.last().header("Idempotency-Key"), key);
    }

    void resends_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("faults");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("requests");
        QTest::newRow("stalled twice, then answered")
            << int(DroppingServer::Hold) << 2 << true << 3;
        QTest::newRow("stalled past the deadline")
            << int(DroppingServer::Hold) << 99 << false << -1;
        QTest::newRow("a refusal is an answer") << int(DroppingServer::Refuse) << 1 << false << 1;
    }
    // An attempt that stalls goes again with the first one's key, until the deadline; an
    // answer, even a refusal, is never sent again.
    void resends()
    {
        QFETCH(int, fault);
        QFETCH(int, faults);
        QFETCH(bool, answered);
        QFETCH(int, requests);
        DroppingServer server(faults, DroppingServer::Fault(fault));
        HttpTransport transport(server.base(), { 2000, 200, 1024 });
        QElapsedTimer clock;
        clock.start();
        const auto out = run(transport, { Operation(u"op"_s), {}, true });
        QCOMPARE(out.finished, answered);
        QCOMPARE(out.failed, !answered);
        QVERIFY(clock.elapsed() < 3000);
        if (requests > 0)
            QCOMPARE(server.requests.size(), requests);
        else
            QVERIFY(server.requests.size() >= 4);
        for (const RawMessage &request : std::as_const(server.requests))
            QCOMPARE(
                request.header("Idempotency-Key"), server.requests[0].header("Idempotency-Key"));
    }

    // While a connection does not come up, a second one is tried alongside it: the link's
    // return is seen at that one's next SYN, well before the first one's, and never more than
    // two are tried at once.
    void secondConnectionWhileTheFirstWaits()
    {
        Blackhole server;
        HttpTransport::Limits limits { 5000, 3000, 1024 };
        limits.connectMs = 300;
        HttpTransport transport(server.base(), limits);
        Reply *reply = transport.send({ Operation(u"op"_s), {}, true });
        QSignalSpy done(reply, &Reply::finished);
        // Just after the first connection's SYN retry (at 1 s): its next one is 1 s away or more.
        QTest::qWait(1100);
        QVERIFY(done.isEmpty());
        server.open();
        QElapsedTimer back;
        back.start();
        QVERIFY(done.wait(4000));
        qInfo() << "answered" << back.elapsed() << "ms after the opening";
        QVERIFY(back.elapsed() < 600);
        QTest::qWait(1200); // a connection still trying would be taken by now
        QCOMPARE_LE(server.connections, 2);
        QCOMPARE_GE(server.requests.size(), 1);
        for (const RawMessage &request : std::as_const(server.requests))
            QCOMPARE(
                request.header("Idempotency-Key"), server.requests[0].header("Idempotency-Key"));
        QCOMPARE(transport.traffic(u"op"_s).answered, 1);
        delete reply;
    }

    // A request that went out waits for its answer alone: sent again only after its stall. (A
    // cleartext request without a body tells nothing of its connection before the answer.)
    void aRequestOutWaitsAlone()
    {
        DroppingServer server(1, DroppingServer::Hold);
        HttpTransport::Limits limits { 5000, 1500, 1024 };
        limits.connectMs = 200;
        HttpTransport transport(server.base(), limits);
        QVERIFY(run(transport, { Operation(u"op"_s), { { u"a"_s, u"1"_s } }, true }).finished);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE_GE(server.arrivals[1] - server.arrivals[0], 1500);
    }

    void repeatedFailuresAreLoggedOnce()
    {
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QVERIFY(!lcTransport().isDebugEnabled());
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl away(u"http://127.0.0.1:%1/api/"_s.arg(closed.serverPort()));
        closed.close();
        QLoggingCategory::setFilterRules(u"velunor.transport.debug=true"_s);
        transportLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepTransportLines);
        {
            // Without resends: each failure comes at once, within the quiet spell.
            HttpTransport transport(away, { 1000, 1000, 1024, 300, 250, 2000, 0 });
            for (int i = 0; i < 3; ++i)
                QVERIFY(run(transport, { u"deconnexion"_s, {} }).failed);
            QCOMPARE(transportLines.size(), 1);
            QVERIFY(transportLines[0].startsWith(u"/api/deconnexion failed:"_s));
            // The quiet spell sums the run up.
            QTRY_COMPARE(transportLines.size(), 2);
            QVERIFY(transportLines[1].endsWith(u"(2 more times)"_s));
            QVERIFY(run(transport, { u"duoaccepte"_s, {} }).failed);
            QVERIFY(run(transport, { u"duoaccepte"_s, {} }).failed);
            // Another failure ends a run at once (an absolute path reaches the live server).
            const QString refused = base().resolved(QUrl(u"refused"_s)).toString();
            QVERIFY(run(transport, { Operation(u"op"_s, refused), {} }).failed);
            QCOMPARE(transportLines.size(), 5);
            QVERIFY(transportLines[3].endsWith(u"(1 more times)"_s));
            QVERIFY(transportLines[4].contains(u"status 401"_s));
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
    }

    void abortedReplySaysNothing()
    {
        HttpTransport transport(base(), { 300, 300, 1024 });
        Reply *reply = transport.send({ Operation(u"op"_s, u"silent"_s), {} });
        QSignalSpy done(reply, &Reply::finished);
        QSignalSpy failed(reply, &Reply::failed);
        reply->abort();
        // Twice the 300 ms limits, so a timer left running after the abort would have fired within
        // the wait.
        QTest::qWait(600);
        QVERIFY(done.isEmpty() && failed.isEmpty());
        delete reply;
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
