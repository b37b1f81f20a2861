// The stop on SIGTERM: what is in hand is answered, new work goes elsewhere, the exit is bounded.
#include "processclient.h"
#include "rawclient.h"
#include "serverprocess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using ProcessClient::textsOf;
using ProcessClient::token;
using ProcessClient::Writers;

// Each test starts a real server process on a fresh data directory, gives it work through raw
// connections or a crowd of writers, and sends the stop signal. The drain is then seen from
// outside: what is still accepted, what is answered, when the process ends and with which status.
// The order matters: the load first, then time for the server to take it, then the signal. In the
// tests on raw connections, a refused new connection is the sign that the grace is over.
class DrainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drainAnswersWhatIsInHand();
    void drainWaitsForAFreshConnectionsRequest();
    void drainedWritesAreStoredOnce();
    void drainEnds_data();
    void drainEnds();
};

void DrainTest::drainAnswersWhatIsInHand()
{
    QTemporaryDir data;
    constexpr int GraceMs = 400;
    ServerProcess server(
        { u"--data"_s, data.path(), u"--drain-grace-ms"_s, QString::number(GraceMs) });
    QVERIFY(server.port() != 0);
    RawClient idle(server.port()); // kept alive, waiting for its next request
    QVERIFY(idle.send(RawClient::post("checkVersion")));
    const RawClient::Answer first = idle.read();
    QCOMPARE_EQ(first.status, 200);
    QVERIFY(!first.closes());
    // A sign-up whose form is half sent when the signal comes.
    const QByteArray form = "pseudo=Anna&passe=secret1&genre=1&cherche=2&annee=1990"
                            "&codepostal=35000&ville=Rennes";
    const QByteArray request = RawClient::post("insertioninscrits", form);
    // The 84-byte form is cut 42 bytes before its end, counted back because the headers come
    // first: the server gets complete headers and a body that stops after "cherche=".
    const qsizetype half = request.size() - form.size() / 2;
    RawClient signUp(server.port());
    QVERIFY(signUp.send(request.left(half)));
    QTest::qWait(100);
    QElapsedTimer since;
    // Started before the signal, so the measured time cannot fall short of the server's own grace
    // and fail the check below at random.
    since.start();
    server.signalStop();
    {
        RawClient late(server.port()); // within the grace: served
        QVERIFY(late.connected() && late.send(RawClient::post("checkVersion")));
        QCOMPARE_EQ(late.read().status, 200);
    }
    // Each try opens a connection of its own and drops it, until the port refuses.
    QTRY_VERIFY_WITH_TIMEOUT(!RawClient(server.port()).connected(), GraceMs + 2000);
    QCOMPARE_GE(since.elapsed(), GraceMs);
    QVERIFY(idle.closedWithin(1000));
    // The port is closed by now, yet this accepted connection must still take the missing 42 bytes
    // and get its token.
    QVERIFY(signUp.send(request.mid(half)));
    const RawClient::Answer answer = signUp.read();
    QCOMPARE_EQ(answer.status, 200);
    QVERIFY2(answer.body.contains("\"token\""), answer.body.constData());
    QVERIFY(answer.closes());
    QVERIFY(server.exited(5000));
    QCOMPARE_EQ(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE_EQ(server.exitCode(), 0);
}

void DrainTest::drainWaitsForAFreshConnectionsRequest()
{
    QTemporaryDir data;
    ServerProcess server({ u"--data"_s, data.path() });
    QVERIFY(server.port() != 0);
    // Accepted before the signal, with nothing in hand: its request is on its way.
    RawClient fresh(server.port());
    QVERIFY(fresh.connected());
    QTest::qWait(100);
    server.signalStop();
    QTRY_VERIFY_WITH_TIMEOUT(!RawClient(server.port()).connected(), 2000);
    // Leaves the drain under way with a silent connection; a server that closed it for being idle
    // would fail the exchange below.
    QTest::qWait(200);
    QVERIFY(fresh.send(RawClient::post("checkVersion")));
    const RawClient::Answer answer = fresh.read();
    QCOMPARE_EQ(answer.status, 200);
    QVERIFY(answer.closes());
    QVERIFY(server.exited(5000));
    QCOMPARE_EQ(server.exitCode(), 0);
}

void DrainTest::drainedWritesAreStoredOnce()
{
    QTemporaryDir data;
    const QStringList args { u"--data"_s, data.path() };
    QNetworkAccessManager network;
    Writers writers;
    {
        ServerProcess server(args + QStringList { u"--drain-grace-ms"_s, u"100"_s });
        QVERIFY(server.port() != 0);
        writers.port = server.port();
        writers.anna = token(
            network, server.port(), u"insertioninscrits"_s, ProcessClient::signUpForm(u"Anna"_s));
        for (int i = 0; i < Writers::Readers; ++i) {
            QVERIFY(!token(network, server.port(), u"insertioninscrits"_s,
                ProcessClient::signUpForm(u"Lecteur%1"_s.arg(i)))
                         .isEmpty());
        }
        writers.start(8);
        QTRY_VERIFY_WITH_TIMEOUT(writers.live.size() + writers.mail.size() >= 100, 30'000);
        server.signalStop(); // with writes, sign-ups and their hashing in hand
        // Polled rather than waited for in one go: the event loop runs between tries and keeps
        // delivering answers to the writers.
        QTRY_VERIFY_WITH_TIMEOUT(server.exited(0), 10'000);
        writers.running = false;
        QCOMPARE_EQ(server.exitCode(), 0);
        // The sets of answered texts are final once nothing is in flight; comparing sooner could
        // report a late answer as stored but not answered.
        QTRY_COMPARE_WITH_TIMEOUT(writers.inFlight, 0, 10'000);
    }
    ServerProcess again(args);
    QVERIFY(again.port() != 0);
    QStringList live, mail;
    for (int i = 0; i < Writers::Readers; ++i) {
        const auto [liveTexts, mailTexts] = textsOf(network, again.port(), u"Lecteur%1"_s.arg(i));
        live += liveTexts;
        mail += mailTexts;
    }
    // Every answered write, each once, and no other.
    for (const auto &[stored, answered] :
        { std::pair { live, writers.live }, { mail, writers.mail } }) {
        const QSet<QString> kept(stored.cbegin(), stored.cend());
        const QStringList missing = (answered - kept).values(), extra = (kept - answered).values();
        QVERIFY2(missing.isEmpty() && extra.isEmpty(),
            qPrintable(u"answered, not stored: %1; stored, not answered: %2"_s.arg(
                missing.join(u", "_s), extra.join(u", "_s))));
        // Sets hide duplicates: 101 stored rows for 100 answered texts pass the two differences
        // above and fail here.
        QCOMPARE_EQ(stored.size(), answered.size());
    }
    for (const QString &pseudo : std::as_const(writers.members)) {
        QVERIFY2(!token(network, again.port(), u"loginpseudo"_s,
                     { { u"pseudo"_s, pseudo }, { u"passe"_s, u"secret1"_s } })
                      .isEmpty(),
            qPrintable(pseudo));
    }
}

void DrainTest::drainEnds_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("secondSignal");
    QTest::addColumn<int>("status"); // QProcess::ExitStatus
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("timeout cuts the request")
        << 600 << false << int(QProcess::NormalExit) << "1 request(s) in hand cut"_ba;
    // The 60 s timeout lies far past the 3 s bound, so an end in time comes from the second
    // signal. QProcess reports a process killed by a signal as CrashExit.
    QTest::newRow("second signal ends at once")
        << 60'000 << true << int(QProcess::CrashExit) << "draining:"_ba;
}

void DrainTest::drainEnds()
{
    QFETCH(int, timeoutMs);
    QFETCH(bool, secondSignal);
    QFETCH(int, status);
    QFETCH(QByteArray, logged);
    QTemporaryDir data;
    ServerProcess server(
        { u"--data"_s, data.path(), u"--drain-timeout-ms"_s, QString::number(timeoutMs) }, true);
    QVERIFY(server.port() != 0);
    RawClient stuck(server.port()); // its body never comes whole
    // The last 100 of the 200 body bytes are held back, so the request stays in hand until the
    // drain cuts it.
    QVERIFY(stuck.send(RawClient::post("insertioninscrits", QByteArray(200, 'a')).chopped(100)));
    QTest::qWait(100);
    QElapsedTimer since;
    since.start();
    server.signalStop();
    int boundMs = timeoutMs + 3000;
    if (secondSignal) {
        // The first signal alone must leave the server draining; had it exited, the second would
        // prove nothing.
        QVERIFY(!server.exited(300));
        server.signalStop();
        boundMs = 3000;
    }
    QVERIFY(server.exited(boundMs));
    QCOMPARE_EQ(int(server.exitStatus()), status);
    if (status == int(QProcess::NormalExit)) {
        // The request gets the whole timeout before it is cut: with 600, the exit falls between
        // 600 and 3600 ms.
        QCOMPARE_GE(since.elapsed(), timeoutMs);
        QCOMPARE_EQ(server.exitCode(), 0);
    }
    const QByteArray log = server.log();
    QVERIFY2(log.contains(logged), log.constData());
}

QTEST_GUILESS_MAIN(DrainTest)
#include "tst_drain.moc"
