// A running server over PostgreSQL and Redis that go away and come back: it says it is not ready
// while they are away, serves again once they answer without being restarted itself, keeps every
// write it answered as done, and answers its health checks at once and within their bound even
// when the database hangs.
#include "live/redislink.h"
#include "pgcluster.h"
#include "processclient.h"
#include "redisinstance.h"
#include "serverfixture.h"
#include "serverprocess.h"
#include "storage/database.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <signal.h>

using namespace Qt::StringLiterals;
using ProcessClient::post;
using ProcessClient::signUp;

class StoresBackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void databaseRestartUnderARunningServer();
    void redisRestartUnderRunningServers();
    void aHungStoreLeavesHealthAnswering_data();
    void aHungStoreLeavesHealthAnswering();

private:
    PgCluster m_pg; // this suite's own: stopped and started again
    QNetworkAccessManager m_network;
};

namespace {

constexpr int BackWithinMs = 5000;

struct Timed {
    int status = 0;
    qint64 ms = 0;
};

Timed health(QNetworkAccessManager &network, const ServerProcess &server, const char *path)
{
    QElapsedTimer clock;
    clock.start();
    QNetworkRequest request(
        QUrl(u"http://127.0.0.1:%1/%2"_s.arg(server.metricsPort()).arg(QLatin1String(path))));
    request.setTransferTimeout(5000); // a server that never answers fails the test, not hangs it
    const HttpReply reply = ServerFixture::wait(network.get(request));
    return { reply.status, clock.elapsed() };
}

QString signIn(QNetworkAccessManager &network, quint16 port, const QString &pseudo)
{
    return post(
        network, port, u"loginpseudo"_s, { { u"pseudo"_s, pseudo }, { u"passe"_s, u"secret1"_s } })
        .object()
        .value(u"token"_s)
        .toString();
}

QStringList serverArguments(const QString &conninfo, const QTemporaryDir &data)
{
    return { u"--db"_s, u"postgres"_s, u"--pg"_s, conninfo, u"--data"_s, data.path(),
        u"--metrics-listen=127.0.0.1:0"_s };
}

/// The status of `request` once it is `wanted`, or its last one after `ms`; never sent again
/// once answered so (QTRY_COMPARE would send it once more).
int retried(const std::function<int()> &request, int wanted, int ms)
{
    QElapsedTimer clock;
    clock.start();
    int status = request();
    while (status != wanted && !clock.hasExpired(ms)) {
        QTest::qWait(100);
        status = request();
    }
    return status;
}

void signal(const QList<qint64> &processes, int sig)
{
    for (const qint64 pid : processes)
        ::kill(pid_t(pid), sig);
}

} // namespace

void StoresBackTest::initTestCase()
{
    if (!PgCluster::available())
        QSKIP("PostgreSQL server binaries are not installed");
    QString error;
    QVERIFY2(m_pg.start(&error), qPrintable(error));
}

void StoresBackTest::databaseRestartUnderARunningServer()
{
    QTemporaryDir data;
    ServerProcess server(serverArguments(m_pg.createDatabase(), data));
    QVERIFY(server.port() && server.metricsPort());
    QVERIFY(!signUp(m_network, server.port(), u"Avant"_s).isEmpty());
    QCOMPARE_EQ(health(m_network, server, "readyz").status, 200);

    // Registrations in flight as the database stops: those answered as done must all be kept.
    QList<std::pair<QString, QNetworkReply *>> inFlight;
    for (int i = 0; i < 12; ++i) {
        const QString pseudo = u"Pendant%1"_s.arg(i);
        inFlight.append({ pseudo,
            ProcessClient::send(m_network, server.port(), u"insertioninscrits"_s,
                ProcessClient::signUpForm(pseudo)) });
    }
    QVERIFY(m_pg.stop());
    QStringList kept { u"Avant"_s };
    for (const auto &[pseudo, reply] : inFlight) {
        const HttpReply answer = ServerFixture::wait(reply);
        if (answer.status == 200)
            kept << pseudo;
        else
            QCOMPARE_GE(answer.status, 500);
    }
    QTRY_COMPARE_WITH_TIMEOUT(health(m_network, server, "readyz").status, 503, 3000);
    QCOMPARE_GE(post(m_network, server.port(), u"insertioninscrits"_s,
                    ProcessClient::signUpForm(u"Absent"_s))
                    .status,
        500);

    QVERIFY(m_pg.startAgain());
    QTRY_COMPARE_WITH_TIMEOUT(health(m_network, server, "readyz").status, 200, BackWithinMs);
    QTest::qWait(Database::RetryMs); // past every connection's back-off
    // Every serving thread meets its own old connection: each request must be served.
    for (const QString &pseudo : kept) {
        const QString token = signIn(m_network, server.port(), pseudo);
        QVERIFY2(!token.isEmpty(), qPrintable(pseudo));
        QCOMPARE_EQ(post(m_network, server.port(), u"dialoguedirect"_s, {}, token).status, 200);
    }
    QVERIFY(!signUp(m_network, server.port(), u"Apres"_s).isEmpty());
    QVERIFY(!signIn(m_network, server.port(), u"Apres"_s).isEmpty());
}

void StoresBackTest::redisRestartUnderRunningServers()
{
    if (!RedisInstance::available())
        QSKIP("the Redis server is not installed");
    RedisInstance redis; // this test's own: stopped and started again
    QString error;
    QVERIFY2(redis.start(&error), qPrintable(error));
    const QString conninfo = m_pg.createDatabase();
    QTemporaryDir dataA, dataB;
    ServerProcess a(serverArguments(conninfo, dataA) + redis.serverArguments());
    ServerProcess b(serverArguments(conninfo, dataB) + redis.serverArguments());
    QVERIFY(a.port() && a.metricsPort() && b.port() && b.metricsPort());
    const QString stays = signUp(m_network, a.port(), u"Reste"_s);
    const QString leaves = signUp(m_network, a.port(), u"Part"_s);
    QVERIFY(!stays.isEmpty() && !leaves.isEmpty());
    // B knows the leaver's token (its cache holds it).
    QCOMPARE_EQ(post(m_network, b.port(), u"deconnexion"_s, {}, leaves).status, 200);

    redis.stop();
    QTRY_COMPARE_WITH_TIMEOUT(health(m_network, a, "readyz").status, 503, 3000);

    // Signed out through A while Redis is away: refused whole, so that signing out again works.
    QCOMPARE_GE(post(m_network, a.port(), u"coupure"_s, {}, leaves).status, 500);

    QVERIFY2(redis.startAgain(&error), qPrintable(error));
    // As soon as A reaches Redis again, maybe before B listens again: B is told, or reads it
    // back when it does.
    QCOMPARE_EQ(retried([&] { return post(m_network, a.port(), u"coupure"_s, {}, leaves).status; },
                    200, BackWithinMs),
        200);
    QTRY_COMPARE_WITH_TIMEOUT(
        post(m_network, b.port(), u"deconnexion"_s, {}, leaves).status, 401, BackWithinMs);
    for (const ServerProcess *server : { &a, &b })
        QTRY_COMPARE_WITH_TIMEOUT(health(m_network, *server, "readyz").status, 200, BackWithinMs);
    QTest::qWait(RedisLink::RetryMs); // past every connection's back-off
    // Served again by both, and a revocation now reaches B as it is published.
    const QString again = signIn(m_network, b.port(), u"Reste"_s);
    QVERIFY(!again.isEmpty());
    const QString viewer = signUp(m_network, b.port(), u"Nouvelle"_s);
    QVERIFY(!viewer.isEmpty());
    // Presence crosses through Redis again: a heartbeat on A shows in B's lobby.
    QCOMPARE_EQ(post(m_network, a.port(), u"deconnexion"_s, {}, again).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(post(m_network, b.port(), u"dialoguedirect"_s, {}, viewer)
                                 .xmlTexts(u"pseudo"_s)
                                 .contains(u"Reste"_s),
        BackWithinMs);
    QCOMPARE_EQ(post(m_network, a.port(), u"coupure"_s, {}, again).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(
        post(m_network, b.port(), u"deconnexion"_s, {}, again).status, 401, 1000);
}

void StoresBackTest::aHungStoreLeavesHealthAnswering_data()
{
    QTest::addColumn<bool>("redis");
    QTest::newRow("database") << false;
    QTest::newRow("redis") << true;
}

void StoresBackTest::aHungStoreLeavesHealthAnswering()
{
    QFETCH(bool, redis);
    RedisInstance instance;
    QString error;
    if (redis && !RedisInstance::available())
        QSKIP("the Redis server is not installed");
    if (redis)
        QVERIFY2(instance.start(&error), qPrintable(error));
    QTemporaryDir data;
    ServerProcess server(serverArguments(m_pg.createDatabase(), data)
        + (redis ? instance.serverArguments() : QStringList()));
    QVERIFY(server.port() && server.metricsPort());
    QCOMPARE_EQ(health(m_network, server, "readyz").status, 200);

    const QList<qint64> hung = redis ? QList<qint64> { instance.pid() } : m_pg.processes();
    QVERIFY(redis || hung.size() > 1);
    signal(hung, SIGSTOP);
    auto resume = qScopeGuard([&] { signal(hung, SIGCONT); });
    // Twice: the second while the first check still hangs.
    for (int round = 0; round < 2; ++round) {
        const Timed ready = health(m_network, server, "readyz");
        QCOMPARE_EQ(ready.status, 503);
        QCOMPARE_LE(ready.ms, 1500);
        const Timed alive = health(m_network, server, "healthz");
        QCOMPARE_EQ(alive.status, 200);
        QCOMPARE_LE(alive.ms, 250);
    }
    signal(hung, SIGCONT);
    resume.dismiss();
    QTRY_COMPARE_WITH_TIMEOUT(health(m_network, server, "readyz").status, 200, BackWithinMs);
}

QTEST_GUILESS_MAIN(StoresBackTest)
#include "tst_storesback.moc"
