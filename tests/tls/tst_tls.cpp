#include "app/httptransport.h"
#include "app/transportsecurity.h"
#include "localtls.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

/// A server's TLS set-up with one of the local certificates and its key.
QSslConfiguration serverConfiguration(const QString &certFile, const QString &keyFile)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QFile cert(certFile), key(keyFile);
    cert.open(QIODevice::ReadOnly);
    key.open(QIODevice::ReadOnly);
    config.setLocalCertificate(QSslCertificate(&cert));
    config.setPrivateKey(QSslKey(&key, QSsl::Ec));
    return config;
}

/// An HTTPS listener on loopback with one of the local certificates; remembers every byte it
/// was sent in clear after the handshake, and answers each request with "ok".
class HttpsServer : public QSslServer {
public:
    HttpsServer(const QString &certFile, const QString &keyFile)
    {
        setSslConfiguration(serverConfiguration(certFile, keyFile));
        connect(this, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = static_cast<QSslSocket *>(nextPendingConnection()))
                connect(socket, &QSslSocket::readyRead, this, [this, socket] {
                    received += socket->readAll();
                    if (received.contains("\r\n\r\n"))
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                });
        });
        listen(QHostAddress::LocalHost);
    }
    QByteArray received;
};

/// An HTTPS server whose listening queue is full until open(), so that the client's first SYN
/// is dropped and its system tries again a second later, as through a cut link; it answers
/// each request after `answerMs`, and counts them.
class LateHttpsServer : public QSslServer {
public:
    LateHttpsServer(const QString &certFile, const QString &keyFile, int answerMs)
    {
        setSslConfiguration(serverConfiguration(certFile, keyFile));
        setListenBacklogSize(0); // the system then queues one connection, the filler's
        listen(QHostAddress::LocalHost);
        pauseAccepting();
        m_filler.connectToHost(QHostAddress::LocalHost, serverPort());
        m_filler.waitForConnected(1000);
        connect(this, &QSslServer::pendingConnectionAvailable, this, [this, answerMs] {
            while (auto *socket = static_cast<QSslSocket *>(nextPendingConnection()))
                connect(socket, &QSslSocket::readyRead, this, [this, socket, answerMs] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    QTimer::singleShot(answerMs, socket, [socket] {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                    });
                });
        });
    }
    void open() { resumeAccepting(); }
    int requests = 0;

private:
    QTcpSocket m_filler;
};

} // namespace

class TestTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_build.isValid());
        m_tls = makeLocalTls(m_build.path());
        QVERIFY2(!m_tls.isEmpty(), "the local certificates were not made");
        qputenv("VELUNOR_CA_FILE", (m_tls + u"/ca.pem"_s).toUtf8());
    }

    void certificates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wrongPin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("trusted") << u"server"_s << false << true;
        QTest::newRow("unknown authority") << u"unknown"_s << false << false;
        QTest::newRow("wrong name") << u"wrongname"_s << false << false;
        QTest::newRow("expired") << u"expired"_s << false << false;
        QTest::newRow("pin mismatch") << u"server"_s << true << false;
    }
    // A refused certificate or pin fails as insecure, and the token never reaches the server.
    void certificates()
    {
        QFETCH(QString, name);
        QFETCH(bool, wrongPin);
        QFETCH(bool, accepted);
        HttpsServer server(m_tls + u'/' + name + u".pem"_s, m_tls + u'/' + name + u".key"_s);
        QVERIFY(server.isListening());
        HttpTransport transport(QUrl(u"https://127.0.0.1:%1/api/"_s.arg(server.serverPort())));
        transport.setToken("secret-token");
        const QSslCertificate own = QSslCertificate::fromPath(m_tls + u"/server.pem"_s).value(0);
        const QByteArray pin = transportsecurity::publicKeyPin(own);
        transport.setPin(wrongPin ? QByteArray(pin).replace(0, 4, "AAAA") : pin);
        Reply *reply = transport.send({ Operation(u"op"_s, u"probe"_s), {} });
        QSignalSpy finished(reply, &Reply::finished);
        QSignalSpy failed(reply, &Reply::failed);
        QVERIFY(QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 10000));
        QCOMPARE(finished.size(), accepted ? 1 : 0);
        if (!accepted)
            QCOMPARE(failed.value(0).value(0).value<Failure>().kind, Failure::Insecure);
        QCOMPARE(server.received.contains("secret-token"), accepted);
    }

    void schemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https elsewhere") << u"https://service.example/api/"_s << true;
        QTest::newRow("rtmps elsewhere") << u"rtmps://service.example/live"_s << true;
        QTest::newRow("http elsewhere") << u"http://service.example/api/"_s << false;
        QTest::newRow("rtmp elsewhere") << u"rtmp://192.0.2.1/live"_s << false;
        QTest::newRow("http loopback") << u"http://127.0.0.1:8700/api/"_s << true;
        QTest::newRow("rtmp v6 loopback") << u"rtmp://[::1]/live"_s << true;
        QTest::newRow("http localhost") << u"http://localhost/api/"_s << true;
        QTest::newRow("loopback lookalike") << u"http://127.0.0.1.example/api/"_s << false;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/"_s << false;
    }
    void schemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(transportsecurity::allowed(QUrl(url)), allowed);
    }

    // Cleartext to another host fails at once, as insecure, before any lookup or connection:
    // an attempt at an unroutable address would end otherwise, and later.
    void cleartextElsewhereRefused()
    {
        HttpTransport transport(QUrl(u"http://192.0.2.1/api/"_s));
        transport.setToken("secret-token");
        Reply *reply = transport.send({ Operation(u"op"_s, u"probe"_s), {} });
        QSignalSpy failed(reply, &Reply::failed);
        QVERIFY(failed.wait(1000));
        QCOMPARE(failed.value(0).value(0).value<Failure>().kind, Failure::Insecure);
    }

    // An attempt whose connection came up late, at its second SYN, still gets the time of its
    // silence limit for its answer from then, not from its start: it is not sent again.
    void lateConnectionKeepsItsTime()
    {
        LateHttpsServer server(m_tls + u"/server.pem"_s, m_tls + u"/server.key"_s, 600);
        HttpTransport::Limits limits { 8000, 1300, 1024 };
        limits.connectMs = 8000; // one attempt alone
        HttpTransport transport(
            QUrl(u"https://127.0.0.1:%1/api/"_s.arg(server.serverPort())), limits);
        transport.setPin({});
        Reply *reply = transport.send({ Operation(u"op"_s, u"probe"_s), {} });
        QSignalSpy finished(reply, &Reply::finished);
        QTest::qWait(800); // before the system's second SYN, at 1 s
        server.open();
        QVERIFY(finished.wait(6000));
        QCOMPARE(server.requests, 1);
        QCOMPARE(transport.traffic(u"probe"_s).resent, 0);
    }

private:
    QTemporaryDir m_build;
    QString m_tls;
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
