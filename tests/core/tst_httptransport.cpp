#include "app/httptransport.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class TestHttpTransport : public QObject {
    Q_OBJECT

    QHttpServer m_server;
    QHttpServer m_other;
    quint16 m_port = 0;
    quint16 m_otherPort = 0;
    QByteArray m_lastBody;
    QByteArray m_lastAuth;
    QByteArray m_otherAuth;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;

    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(m_port)); }

    struct Outcome {
        bool finished = false;
        bool failed = false;
        QByteArray body;
    };
    Outcome run(HttpTransport &transport, const Request &request)
    {
        Reply *reply = transport.send(request);
        QSignalSpy done(reply, &Reply::finished);
        QSignalSpy failed(reply, &Reply::failed);
        (void)QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, 5000);
        Outcome out { !done.isEmpty(), !failed.isEmpty(), {} };
        if (out.finished)
            out.body = done.first().first().toByteArray();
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
            r.addHeader("Location", u"http://127.0.0.1:%1/steal"_s.arg(m_otherPort).toUtf8());
            return r;
        });
        m_other.route(u"/steal"_s, [this](const QHttpServerRequest &r) {
            m_otherAuth = r.value("Authorization");
            return QByteArray("{\"ok\":1}");
        });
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
        HttpTransport transport(base(), { 300, 300, 16 * 1024 });
        transport.setToken("secret");
        m_otherAuth.clear();
        const auto out = run(transport, { Operation(u"op"_s, path), {} });
        QVERIFY(out.failed);
        QVERIFY(!out.finished);
        QVERIFY(m_otherAuth.isEmpty());
    }

    void abortedReplySaysNothing()
    {
        HttpTransport transport(base(), { 300, 300, 1024 });
        Reply *reply = transport.send({ Operation(u"op"_s, u"silent"_s), {} });
        QSignalSpy done(reply, &Reply::finished);
        QSignalSpy failed(reply, &Reply::failed);
        reply->abort();
        QTest::qWait(600);
        QVERIFY(done.isEmpty() && failed.isEmpty());
        delete reply;
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
