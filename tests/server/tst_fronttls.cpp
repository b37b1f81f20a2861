// The front speaking TLS itself: real operations over HTTPS with the local authority; old
// versions, weak ciphers and clear text turned away; handshakes that stall cut at the headers'
// deadline and counted against the caps; a certificate renewed on SIGHUP; an exposed key refused.
#include "rawclient.h"
#include "serverfixture.h"
#include "serverprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Puts the server's TLS front through its paces with three kinds of client: a verifying QSslSocket
// client, raw TCP connections and the openssl command. Tests that only need answers or close times
// use a ServerFixture, while those that need a signal, a log or an exit code start a
// ServerProcess. initTestCase must run first, since it makes the certificates and sets the
// directory that file() builds paths on. Several tests take a table of rows from their data slot
// and judge each row by the status, the close or the certificate serial it yields.
class FrontTlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void operationsOverHttps();
    void versionsAndCiphers_data();
    void versionsAndCiphers();
    void clearTextGetsNoAnswer();
    void limitsHoldOverTls_data();
    void limitsHoldOverTls();
    void stalledHandshakesAreCut_data();
    void stalledHandshakesAreCut();
    void stalledHandshakesGoFirstAtTheLimit();
    void hangupRenewsTheCertificate_data();
    void hangupRenewsTheCertificate();
    void badKeysRefusedAtStart_data();
    void badKeysRefusedAtStart();

private:
    QString file(const QString &name) const { return m_tls + u'/' + name; }
    /// A server in this process on the local certificate.
    std::unique_ptr<ServerFixture> fixture(const std::function<void(ServerConfig &)> &tune = {});

    // Owns the generated certificates and deletes them when the test object goes, so paths from
    // file() must not outlive it. m_tls stays empty until initTestCase has run the script.
    QTemporaryDir m_build;
    QString m_tls;
};

namespace {

/// A TLS client that trusts the local authority, on a socket of its own.
class TlsClient {
public:
    TlsClient(quint16 port, const QString &caFile)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(QSslCertificate::fromPath(caFile));
        // The configuration has to be in place before connecting, as the handshake uses it. A
        // client socket verifies its peer by default, so an encrypted connection also shows that
        // the server's certificate chains to the local authority.
        m_socket.setSslConfiguration(config);
        m_socket.connectToHostEncrypted(u"127.0.0.1"_s, port);
    }
    bool encrypted(int ms = 5000)
    {
        // waitForEncrypted returns false on a connection that is already encrypted, so the state
        // is looked at first and the method may be called late or twice.
        return m_socket.isEncrypted() || m_socket.waitForEncrypted(ms);
    }
    QByteArray serial() const { return m_socket.peerCertificate().serialNumber(); }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    /// The status of the next answer; 0 when the connection ends or `ms` pass before it.
    int read(int ms = 5000)
    {
        // One clock covers the whole answer: each wait gets only what is left of `ms`, so an
        // answer trickling in cannot stretch the limit.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // An answer is complete once its head and the declared length of body are in m_inbox.
            // The body is dropped unread, and bytes beyond it stay for the next call, which is how
            // two answers on one connection are told apart.
            if (const qsizetype end = m_inbox.indexOf("\r\n\r\n"); end >= 0) {
                const QByteArray head = m_inbox.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // The 15 skips "content-length:", and the number runs to the end of its line.
                // Without the header the length is 0, so "100 Continue" is complete at its blank
                // line.
                const qsizetype length = at < 0 ? 0 : head.mid(at + 15).split('\r')[0].toLongLong();
                if (m_inbox.size() >= end + 4 + length) {
                    m_inbox.remove(0, end + 4 + length);
                    // The three digits follow the nine characters of "http/1.1 ", so "http/1.1 431
                    // ..." gives 431. Any other opening gives 0, the same value as no answer.
                    return head.startsWith("http/1.1 ") ? head.mid(9, 3).toInt() : 0;
                }
            }
            if (!waitForMore(ms - int(clock.elapsed())))
                return 0;
        }
    }
    bool closedWithin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        // Reads on until the connection ends or the time is up, because data still arriving would
        // otherwise pass for the end of the wait. Only the fully unconnected state counts as
        // closed.
        while (waitForMore(ms - int(clock.elapsed()))) { }
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    int checkVersion()
    {
        send(RawClient::post("checkVersion"));
        return read();
    }

private:
    bool waitForMore(int ms)
    {
        // Bytes already buffered are taken without waiting, since waitForReadyRead only reports
        // new ones and could sit out the whole time. False means that the time is up or the
        // connection is no longer open.
        if (ms <= 0 || m_socket.state() != QAbstractSocket::ConnectedState
            || (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(ms)))
            return false;
        m_inbox += m_socket.readAll();
        return true;
    }

    QSslSocket m_socket;
    QByteArray m_inbox;
};

/// What `openssl s_client` negotiates with `extra` arguments: its summary, or its error.
QByteArray negotiate(quint16 port, const QString &caFile, const QStringList &extra)
{
    QProcess client;
    // Merging both channels lets the caller look for summary and error text in one place,
    // whichever stream openssl writes it to.
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(u"openssl"_s,
        QStringList { u"s_client"_s, u"-brief"_s, u"-verify_return_error"_s, u"-CAfile"_s, caFile,
            u"-connect"_s, u"127.0.0.1:%1"_s.arg(port) }
            + extra);
    // With its input closed, s_client has nothing to send and ends after the handshake instead of
    // waiting for typing. One that hangs anyway is killed after ten seconds, and what it printed
    // so far is returned.
    client.closeWriteChannel();
    if (!client.waitForFinished(10'000))
        client.kill();
    return client.readAll();
}

// The first bytes of a ClientHello: a handshake record of 512 bytes that never comes whole.
const QByteArray HalfClientHello
    = QByteArray::fromHex("1603010200010001fc0303") + QByteArray(20, 'r');

void copyKeyed(const QString &from, const QString &to, QFile::Permissions permissions)
{
    // QFile::copy refuses to overwrite, so the old file goes first. The QVERIFY checks leave only
    // this helper: a failure is recorded, but the calling test carries on.
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    // The copy takes over the source's permissions, so the wanted ones are set afterwards.
    QVERIFY(QFile::setPermissions(to, permissions));
}

constexpr auto OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

void FrontTlsTest::initTestCase()
{
    QVERIFY(m_build.isValid());
    QProcess script;
    // The script gets the temporary directory as its argument, and its results are expected in the
    // "tls" directory beneath it. A failure here makes Qt Test skip all the tests, none of which
    // could work without the certificates.
    script.start(u"bash"_s, { QStringLiteral(TLS_LOCAL_SCRIPT), m_build.path() });
    QVERIFY(script.waitForFinished(30'000));
    QCOMPARE(script.exitCode(), 0);
    m_tls = m_build.filePath(u"tls"_s);
    qputenv("VELUNOR_CA_FILE", file(u"ca.pem"_s).toUtf8());
}

std::unique_ptr<ServerFixture> FrontTlsTest::fixture(
    const std::function<void(ServerConfig &)> &tune)
{
    // The certificate and key are set before `tune` runs, so a test can change any setting, these
    // two included. Callers check error() themselves before using the server.
    return std::make_unique<ServerFixture>(u"sqlite"_s, QString(), [&](ServerConfig &c) {
        c.tlsCert = file(u"server.pem"_s);
        c.tlsKey = file(u"server.key"_s);
        if (tune)
            tune(c);
    });
}

void FrontTlsTest::operationsOverHttps()
{
    const auto server = fixture();
    QVERIFY2(server->error().isEmpty(), qPrintable(server->error()));
    QVERIFY(server->post(u"checkVersion"_s).body.contains("<version>"));
    // The token from signing up is what the last request needs, so the operations build on one
    // another across one server, with and without a token.
    const QString token = server->signUp(u"Lea"_s);
    QVERIFY(!token.isEmpty());
    QVERIFY(!server->memberNumber(u"Lea"_s).isEmpty());
    QCOMPARE(server->post(u"deconnexion"_s, {}, token).status, 200);
}

void FrontTlsTest::versionsAndCiphers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("established");
    QTest::addColumn<QByteArray>("expected");
    // The client's own floor lowered, so that the refusal is the server's.
    const QString anyCipher = u"DEFAULT@SECLEVEL=0"_s;
    QTest::newRow("TLS 1.3") << QStringList { u"-tls1_3"_s } << true
                             << "Protocol version: TLSv1.3"_ba;
    QTest::newRow("TLS 1.2, ECDHE and GCM")
        << QStringList { u"-tls1_2"_s } << true << "Ciphersuite: ECDHE-ECDSA-AES256-GCM"_ba;
    QTest::newRow("TLS 1.1") << QStringList { u"-tls1_1"_s, u"-cipher"_s, anyCipher } << false
                             << "alert protocol version"_ba;
    QTest::newRow("TLS 1.2, ChaCha20")
        << QStringList { u"-tls1_2"_s, u"-cipher"_s, u"ECDHE-ECDSA-CHACHA20-POLY1305"_s } << true
        << "Ciphersuite: ECDHE-ECDSA-CHACHA20-POLY1305"_ba;
    // This suite is valid for TLS 1.2 and uses ECDSA like the accepted rows above, so the refusal
    // comes from its CBC mode and not from the version or the key type.
    QTest::newRow("TLS 1.2 with CBC")
        << QStringList { u"-tls1_2"_s, u"-cipher"_s, u"ECDHE-ECDSA-AES128-SHA256"_s } << false
        << "handshake failure"_ba;
}

void FrontTlsTest::versionsAndCiphers()
{
    QFETCH(QStringList, args);
    QFETCH(bool, established);
    QFETCH(QByteArray, expected);
    const auto server = fixture();
    QVERIFY2(server->error().isEmpty(), qPrintable(server->error()));
    const QByteArray summary = negotiate(server->port(), file(u"ca.pem"_s), args);
    QVERIFY2(summary.contains(expected), summary.constData());
    // The expected text alone does not settle it: an accepted row must also show the line openssl
    // prints after a complete handshake, and a refused row must lack it.
    QCOMPARE(summary.contains("CONNECTION ESTABLISHED"), established);
}

void FrontTlsTest::clearTextGetsNoAnswer()
{
    const auto server = fixture();
    QVERIFY2(server->error().isEmpty(), qPrintable(server->error()));
    RawClient client(server->port());
    QVERIFY(client.send(RawClient::post("checkVersion")));
    const RawClient::Answer answer = client.read(3000);
    QCOMPARE(answer.status, 0);
    // Something may still come back, such as a TLS alert, so the check is that it is not HTTP
    // rather than that nothing came.
    QVERIFY(!answer.head.startsWith("HTTP"));
    QVERIFY(client.closedWithin(3000));
}

void FrontTlsTest::limitsHoldOverTls_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Ends without the blank line that closes the headers. Each row adds its own ending, and the
    // last one leaves it out on purpose.
    const QByteArray request = "POST /api/checkVersion HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    QTest::newRow("headers of 64 KiB")
        << request + "X-Big: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n"
        << QByteArray() << 431;
    // None of the declared bytes are sent, so the 413 has to come from the header alone.
    QTest::newRow("1 GB declared") << request + "Content-Length: 1000000000\r\n\r\n"
                                   << QByteArray() << 413;
    // The body goes only once "100 Continue" has come.
    QTest::newRow("100-continue") << request + "Expect: 100-continue\r\nContent-Length: 9\r\n\r\n"
                                  << "version=1"_ba << 200;
    // Half a request after the handshake: cut at the headers' deadline.
    QTest::newRow("headers that never end") << request << QByteArray() << 0;
}

void FrontTlsTest::limitsHoldOverTls()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // A short deadline keeps the row with unfinished headers quick: the cut falls well inside the
    // 5000 ms that read() waits, and shows as status 0.
    const auto server = fixture([](ServerConfig &c) { c.headerTimeoutMs = 400; });
    QVERIFY2(server->error().isEmpty(), qPrintable(server->error()));
    TlsClient client(server->port(), file(u"ca.pem"_s));
    QVERIFY(client.encrypted());
    client.send(head);
    if (!body.isEmpty()) {
        QCOMPARE(client.read(), 100);
        client.send(body);
    }
    QCOMPARE(client.read(), status);
    // After a 200 the same connection must serve a second request; after a refusal or a cut the
    // server must close it.
    if (status == 200)
        QCOMPARE(client.checkVersion(), 200);
    else
        QVERIFY(client.closedWithin(3000));
}

void FrontTlsTest::stalledHandshakesAreCut_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a ClientHello") << HalfClientHello;
}

void FrontTlsTest::stalledHandshakesAreCut()
{
    QFETCH(QByteArray, sent);
    constexpr int TimeoutMs = 400;
    const auto server = fixture([](ServerConfig &c) {
        c.headerTimeoutMs = TimeoutMs;
        c.maxPerAddress = 2;
    });
    QVERIFY2(server->error().isEmpty(), qPrintable(server->error()));
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 2; ++i) {
        stalled.push_back(std::make_unique<RawClient>(server->port()));
        QVERIFY(sent.isEmpty() || stalled.back()->send(sent));
    }
    // Both hold their places while they shake hands: no room for a third.
    TlsClient refused(server->port(), file(u"ca.pem"_s));
    // Waits 200 ms, half the deadline, so that a place freed by the timeout cannot let this client
    // in and hide a cap that does not count handshakes.
    QVERIFY(!refused.encrypted(TimeoutMs / 2));
    for (const auto &client : stalled)
        QVERIFY(client->closedWithin(3000));
    // The clock started before the first connection, so 1200 ms bounds the whole sequence, far
    // tighter than the 3000 ms each close is allowed.
    QVERIFY2(
        clock.elapsed() < TimeoutMs * 3, qPrintable(u"cut after %1 ms"_s.arg(clock.elapsed())));
    // And their places are given back.
    TlsClient served(server->port(), file(u"ca.pem"_s));
    QVERIFY(served.encrypted());
    QCOMPARE(served.checkVersion(), 200);
}

// At the connection limit a handshake that stalls counts as an open connection, and is the one
// closed to let a new member in, long before its deadline.
void FrontTlsTest::stalledHandshakesGoFirstAtTheLimit()
{
    // The stalled client and the first member take both places, so the next member only gets in if
    // one of them is closed.
    const auto server = fixture([](ServerConfig &c) { c.maxConnections = 2; });
    QVERIFY2(server->error().isEmpty(), qPrintable(server->error()));
    RawClient stalled(server->port());
    QVERIFY(stalled.send(HalfClientHello));
    TlsClient member(server->port(), file(u"ca.pem"_s));
    QVERIFY(member.encrypted());
    QCOMPARE(member.checkVersion(), 200);
    TlsClient next(server->port(), file(u"ca.pem"_s));
    QVERIFY(next.encrypted());
    QCOMPARE(next.checkVersion(), 200);
    QVERIFY(stalled.closedWithin(2000));
    // The member sat idle while the newcomer was let in, yet its connection still works: the place
    // came from the stalled handshake.
    QCOMPARE(member.checkVersion(), 200);
}

void FrontTlsTest::hangupRenewsTheCertificate_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("keyPermissions");
    QTest::addColumn<bool>("renewed");
    const int owner = int(OwnerOnly);
    const int everyone = owner | int(QFile::ReadGroup | QFile::ReadOther);
    QTest::newRow("renewed") << u"renewed.pem"_s << u"renewed.key"_s << owner << true;
    // The certificate is new but the key is still the old one, so the pair does not match even
    // though each file is sound by itself.
    QTest::newRow("key of another certificate")
        << u"renewed.pem"_s << u"server.key"_s << owner << false;
    QTest::newRow("empty certificate file") << QString() << u"renewed.key"_s << owner << false;
    QTest::newRow("key readable by all")
        << u"renewed.pem"_s << u"renewed.key"_s << everyone << false;
}

void FrontTlsTest::hangupRenewsTheCertificate()
{
    QFETCH(QString, certificate);
    QFETCH(QString, key);
    QFETCH(int, keyPermissions);
    QFETCH(bool, renewed);
    // The server runs on copies in a directory of its own, so they can be replaced under the same
    // paths without touching the files other rows and tests use.
    QTemporaryDir data, live;
    const QString cert = live.filePath(u"cert.pem"_s), keyFile = live.filePath(u"cert.key"_s);
    copyKeyed(file(u"server.pem"_s), cert, OwnerOnly);
    copyKeyed(file(u"server.key"_s), keyFile, OwnerOnly);
    ServerProcess server(
        { u"--data"_s, data.path(), u"--tls-cert"_s, cert, u"--tls-key"_s, keyFile }, true);
    QVERIFY(server.port() != 0);
    TlsClient before(server.port(), file(u"ca.pem"_s));
    QVERIFY(before.encrypted());
    QCOMPARE(before.checkVersion(), 200);
    const QByteArray oldSerial = before.serial();

    QFile::remove(cert);
    if (!certificate.isEmpty())
        QVERIFY(QFile::copy(file(certificate), cert));
    else
        QVERIFY(QFile(cert).open(QIODevice::WriteOnly)); // an empty file
    copyKeyed(file(key), keyFile, QFile::Permissions(keyPermissions));
    QCOMPARE(::kill(pid_t(server.pid()), SIGHUP), 0);
    QByteArray log;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The line may turn up in any of the polls, so the output is added up over them. Both
            // outcomes log under "velunor.tls", and "not renewed" then tells them apart.
            log += server.log();
            return log.contains("velunor.tls");
        },
        5000));
    QCOMPARE(log.contains("not renewed"), !renewed);
    // A certificate is only shown during a handshake, so it takes a new connection to see which
    // one is in use. When renewal fails the old pair must still serve, hence the same serial as
    // before.
    TlsClient after(server.port(), file(u"ca.pem"_s));
    QVERIFY(after.encrypted());
    QCOMPARE(after.checkVersion(), 200);
    QCOMPARE(after.serial() != oldSerial, renewed);
    // The connection from before goes on with the certificate it shook hands with.
    QCOMPARE(before.checkVersion(), 200);
    QCOMPARE(before.serial(), oldSerial);
}

void FrontTlsTest::badKeysRefusedAtStart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("keyPermissions");
    QTest::addColumn<QByteArray>("message");
    const int owner = int(OwnerOnly);
    // Each of the first two rows adds a single read bit to the owner's, so either one has to be
    // enough for a refusal.
    QTest::newRow("readable by the group")
        << u"server.key"_s << (owner | int(QFile::ReadGroup)) << "readable by others"_ba;
    QTest::newRow("readable by all")
        << u"server.key"_s << (owner | int(QFile::ReadOther)) << "readable by others"_ba;
    QTest::newRow("another certificate's") << u"renewed.key"_s << owner << "key values mismatch"_ba;
}

void FrontTlsTest::badKeysRefusedAtStart()
{
    QFETCH(QString, key);
    QFETCH(int, keyPermissions);
    QFETCH(QByteArray, message);
    QTemporaryDir data, live;
    const QString keyFile = live.filePath(u"cert.key"_s);
    copyKeyed(file(key), keyFile, QFile::Permissions(keyPermissions));
    ServerProcess server({ u"--data"_s, data.path(), u"--tls-cert"_s, file(u"server.pem"_s),
                             u"--tls-key"_s, keyFile },
        true);
    // A port of 0 stands for a server that never came up. It must also exit by itself with code 1
    // and log the reason the row names.
    QCOMPARE(server.port(), quint16(0));
    QVERIFY(server.exited(10'000));
    QCOMPARE(server.exitCode(), 1);
    const QByteArray log = server.log();
    QVERIFY2(log.contains(message), log.constData());
}

QTEST_GUILESS_MAIN(FrontTlsTest)
#include "tst_fronttls.moc"
