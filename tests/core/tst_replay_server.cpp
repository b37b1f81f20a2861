// Qt's resend of a request after a dropped connection, against the reference server: the
// resend gets the first answer and nothing is stored twice.
#include "app/httptransport.h"
#include "app/ops/live.h"
#include "app/ops/members.h"
#include "cast.h"
#include "rawhttp.h"
#include "serverprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

/// A loopback proxy to the server that, for the next `drops` requests, forwards the request,
/// waits for the server's answer and then closes the client's connection instead of passing it.
/// With `holdFirst`, it keeps the first request from the server until the next one comes, and
/// then forwards both at once, as two attempts of one request racing to the server.
class DroppingProxy : public QTcpServer {
public:
    explicit DroppingProxy(quint16 upstream)
        : m_upstream(upstream)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = nextPendingConnection())
                link(client);
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(serverPort())); }

    int drops = 0;
    bool holdFirst = false;
    QList<RawMessage> requests;
    QList<RawMessage> withheld;
    QList<RawMessage> answers; ///< every answer of the server, passed on or not

private:
    void link(QTcpSocket *client)
    {
        auto *server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, m_upstream);
        auto fromClient = std::make_shared<QByteArray>();
        auto fromServer = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [=, this] {
            *fromClient += client->readAll();
            while (auto request = RawMessage::take(*fromClient)) {
                requests << *request;
                if (holdFirst && requests.size() == 1) {
                    m_held = request->bytes; // its client gives it up before the server sees it
                    continue;
                }
                if (!m_held.isEmpty())
                    forwardAlone(std::exchange(m_held, {}));
                server->write(request->bytes);
            }
        });
        connect(server, &QTcpSocket::readyRead, this, [=, this] {
            *fromServer += server->readAll();
            while (auto answer = RawMessage::take(*fromServer)) {
                answers << *answer;
                if (drops > 0) {
                    --drops;
                    withheld << *answer;
                    client->disconnectFromHost();
                    return;
                }
                client->write(answer->bytes);
            }
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    // A request on a connection of its own to the server; its answer is only kept.
    void forwardAlone(const QByteArray &request)
    {
        auto *server = new QTcpSocket(this);
        auto fromServer = std::make_shared<QByteArray>();
        connect(server, &QTcpSocket::readyRead, this, [=, this] {
            *fromServer += server->readAll();
            while (auto answer = RawMessage::take(*fromServer))
                answers << *answer;
        });
        server->connectToHost(QHostAddress::LocalHost, m_upstream);
        server->write(request);
    }

    quint16 m_upstream;
    QByteArray m_held;
};

QByteArray call(HttpTransport &transport, const Request &request)
{
    std::unique_ptr<Reply> reply(transport.send(request));
    QSignalSpy finished(reply.get(), &Reply::finished);
    if (!finished.wait(10000))
        return {};
    return finished.first().first().toByteArray();
}

QJsonObject object(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

Request registration(const QString &pseudo)
{
    ops::NewMember form = Cast::newcomer(pseudo, u"2"_s);
    form.cherche = u"1"_s;
    form.nomregion = u"Bretagne"_s;
    return ops::insertioninscrits(form).request;
}

} // namespace

class TestReplayServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resentWritesAreAnsweredOnce()
    {
        ServerProcess server({ u"--pwhash"_s, u"min"_s, u"--quiet"_s });
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        DroppingProxy proxy(server.port());
        HttpTransport viaProxy(proxy.base());

        // The registration is stored, its answer lost, and Qt sends it again.
        proxy.drops = 1;
        const auto zoe = object(call(viaProxy, registration(u"Zoe"_s)));
        QCOMPARE(proxy.requests.size(), 2);
        QCOMPARE(proxy.requests[1].header("Idempotency-Key"),
            proxy.requests[0].header("Idempotency-Key"));
        // Not "Ce pseudo existe déjà" but the answer that was lost, token and all.
        QCOMPARE(zoe.value(u"pseudo"_s).toString(), u"Zoe"_s);
        const QString token = zoe.value(u"token"_s).toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(token, object(proxy.withheld[0].body).value(u"token"_s).toString());

        // Zoe is the one other member.
        HttpTransport direct(server.serviceUrl());
        const auto yves = object(call(direct, registration(u"Yves"_s)));
        direct.setToken(yves.value(u"token"_s).toString().toLatin1());
        const QJsonArray others
            = QJsonDocument::fromJson(call(direct, ops::recuppseudo(QString()).request)).array();
        QCOMPARE(others.size(), 1);
        QCOMPARE(others[0].toObject().value(u"pseudo"_s).toString(), u"Zoe"_s);

        // A live message whose answer is lost is stored once too.
        proxy.drops = 1;
        viaProxy.setToken(token.toLatin1());
        const Request hello = ops::areacontacter(u"Yves"_s, u"Bonjour"_s);
        QCOMPARE(object(call(viaProxy, hello)).value(u"ok"_s).toInt(), 1);
        QCOMPARE(proxy.requests.size(), 4);
        QCOMPARE(
            object(call(direct, { u"login/nbremessages"_s, {} })).value(u"nombremessage"_s).toInt(),
            1);
    }

    // A stalled attempt's copy of a live message reaches the server together with its resend
    // on another connection: the server applies it once and answers both alike.
    void racingAttemptsAreAppliedOnce()
    {
        ServerProcess server({ u"--pwhash"_s, u"min"_s, u"--quiet"_s });
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        HttpTransport direct(server.serviceUrl());
        const auto zoe = object(call(direct, registration(u"Zoe"_s)));
        const auto yves = object(call(direct, registration(u"Yves"_s)));
        DroppingProxy proxy(server.port());
        proxy.holdFirst = true;
        HttpTransport viaProxy(proxy.base(), { 5000, 300, 1024 });
        viaProxy.setToken(zoe.value(u"token"_s).toString().toLatin1());

        const Request hello = ops::areacontacter(u"Yves"_s, u"Bonjour"_s);
        QCOMPARE(object(call(viaProxy, hello)).value(u"ok"_s).toInt(), 1);
        QCOMPARE(proxy.requests.size(), 2);
        QCOMPARE(proxy.requests[1].header("Idempotency-Key"),
            proxy.requests[0].header("Idempotency-Key"));
        QTRY_COMPARE(proxy.answers.size(), 2);
        QCOMPARE(proxy.answers[1].body, proxy.answers[0].body);
        direct.setToken(yves.value(u"token"_s).toString().toLatin1());
        QCOMPARE(
            object(call(direct, { u"login/nbremessages"_s, {} })).value(u"nombremessage"_s).toInt(),
            1);
    }
};

QTEST_GUILESS_MAIN(TestReplayServer)
#include "tst_replay_server.moc"
