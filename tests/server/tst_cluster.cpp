// Several server processes: the SQLite file serves one only; on PostgreSQL and one Redis,
// presence moves between processes within a heartbeat and expires on time, a revoked token and
// a suspended member's are refused by every process at once, and the chat room, its watchers and
// duo lines are shared through Redis alone; what one process keeps of the polls follows the others'
// writes, even those told while it was not listening.
#include "app/server.h"
#include "core/config.h"
#include "live/livestate.h"
#include "live/redislivestate.h"
#include "live/redismirror.h"
#include "live/redisroomstate.h"
#include "pgcluster.h"
#include "processclient.h"
#include "redisinstance.h"
#include "serverfixture.h"
#include "serverprocess.h"
#include "storage/database.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

class ClusterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sqliteServesOneProcess();
    void presenceCrossesProcessesAndExpires();
    void roomAndDuoLinesLiveInRedisOnly();
    void revocationReachesEveryProcess();
    void suspensionReachesEveryProcess();
    void revocationsToldWhileAwayAreReadBack();
    void aFailedReadBackIsMadeAgainInFull();
    void pollsForgetWhatTheyMayHaveMissed();
    void aWriteDiesWithAProcessThatDidNotAnswer();
    void aRegistrationDiesWithAProcessThatDidNotAnswer();
    void aDuoLineOfOneRequestIsAddedOnce();
    void redisTakesTheServerOnItsCredentialsOnly_data();
    void redisTakesTheServerOnItsCredentialsOnly();
};

namespace {

constexpr qint64 HeartbeatMs = 2000; // the client's `deconnexion` period

using ProcessClient::post;
using ProcessClient::signUp;

QStringList messages(const HttpReply &reply)
{
    QStringList out;
    for (const auto &line : reply.array())
        out << line.toObject().value(u"message"_s).toString();
    return out;
}

/// Runs `sql` as it is (not prepared: DDL) on the database of `conninfo`.
bool execute(const QString &conninfo, const char *sql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"direct"_s);
        applyConnInfo(db, conninfo);
        ok = db.open() && QSqlQuery(db).exec(QString::fromLatin1(sql));
    }
    QSqlDatabase::removeDatabase(u"direct"_s);
    return ok;
}

/// Two server processes on one fresh PostgreSQL database and the shared Redis, under a key
/// prefix of their own.
struct TwoProcesses {
    QString prefix;
    QStringList redisArguments; // address and credentials, as a server or tool takes them
    QString conninfo;
    QTemporaryDir dataA, dataB;
    std::unique_ptr<ServerProcess> a, b;

    /// Empty when both serve; why not otherwise.
    QString start(const QString &prefix)
    {
        QString error;
        PgCluster *pg = ServerFixture::cluster(&error);
        RedisInstance *redis = pg ? RedisInstance::shared(&error) : nullptr;
        if (!redis)
            return error;
        conninfo = pg->createDatabase();
        this->prefix = prefix;
        redisArguments = redis->serverArguments();
        const QStringList common = QStringList {
            u"--db"_s, u"postgres"_s, u"--pg"_s, conninfo, u"--redis-prefix"_s, prefix
        } + redis->serverArguments();
        a = std::make_unique<ServerProcess>(QStringList { u"--data"_s, dataA.path() } + common);
        b = std::make_unique<ServerProcess>(QStringList { u"--data"_s, dataB.path() } + common);
        return a->port() && b->port() ? QString() : u"a server did not start"_s;
    }
};

} // namespace

/// `name`: two processes under the key prefix `prefix`; the test is skipped without PostgreSQL
/// or Redis, and fails when they do not start.
#define TWO_PROCESSES(name, prefix)                                                                \
    if (!PgCluster::available() || !RedisInstance::available())                                    \
        QSKIP("PostgreSQL or Redis server binaries are not installed");                            \
    TwoProcesses name;                                                                             \
    const QString name##Error = (name).start(prefix);                                              \
    QVERIFY2(name##Error.isEmpty(), qPrintable(name##Error))

void ClusterTest::sqliteServesOneProcess()
{
    ServerFixture first;
    QVERIFY2(first.error().isEmpty(), qPrintable(first.error()));
    // A second server in this process, then one in a process of its own, on the same folder.
    ManualClock clock;
    VelunorServer second(first.config(), clock);
    QString error;
    QCOMPARE_EQ(second.start(&error), 0);
    QVERIFY2(error.contains(u"another server process"_s), qPrintable(error));
    ServerProcess other({ u"--data"_s, first.config().dataDir });
    QCOMPARE_EQ(other.port(), 0);
    QVERIFY(other.exited(10'000));
    QCOMPARE_NE(other.exitCode(), 0);
    // The first goes on serving.
    QVERIFY(!first.signUp(u"Alice"_s).isEmpty());
}

void ClusterTest::presenceCrossesProcessesAndExpires()
{
    TWO_PROCESSES(two, u"expiry:"_s);
    ServerProcess &a = *two.a, &b = *two.b;

    QNetworkAccessManager network;
    const QString viewer = signUp(network, b.port(), u"Viewer"_s);
    QVERIFY(!viewer.isEmpty());
    const QString walker = signUp(network, a.port(), u"Walker"_s);
    QVERIFY(!walker.isEmpty());
    const auto walkerInLobbyOfB = [&] {
        return post(network, b.port(), u"dialoguedirect"_s, {}, viewer)
            .xmlTexts(u"pseudo"_s)
            .contains(u"Walker"_s);
    };
    // Signed out, then back with a heartbeat on A: B's lobby shows him within one period.
    QCOMPARE_EQ(post(network, a.port(), u"coupure"_s, {}, walker).status, 200);
    // B's lobby is its own view of Redis, read back a few times a second.
    QTRY_VERIFY_WITH_TIMEOUT(!walkerInLobbyOfB(), 1000);
    const QString again = post(network, a.port(), u"loginpseudo"_s,
        { { u"pseudo"_s, u"Walker"_s }, { u"passe"_s, u"secret1"_s } })
                              .object()
                              .value(u"token"_s)
                              .toString();
    QVERIFY(!again.isEmpty());
    QElapsedTimer shown;
    shown.start();
    QCOMPARE_EQ(post(network, a.port(), u"deconnexion"_s, {}, again).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(walkerInLobbyOfB(), int(HeartbeatMs));
    QCOMPARE_LE(shown.elapsed(), HeartbeatMs);

    // Heartbeats for a while, then none: he stays until the expiry, then goes.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(int(HeartbeatMs));
        QCOMPARE_EQ(post(network, a.port(), u"deconnexion"_s, {}, again).status, 200);
    }
    QElapsedTimer silent;
    silent.start();
    QTest::qWait(int(LiveState::TimeoutMs - 2000));
    QVERIFY2(walkerInLobbyOfB(), "dropped before the expiry");
    QTRY_VERIFY_WITH_TIMEOUT(!walkerInLobbyOfB(), 4000);
    QCOMPARE_LE(silent.elapsed(), LiveState::TimeoutMs + 500);
}

void ClusterTest::roomAndDuoLinesLiveInRedisOnly()
{
    TWO_PROCESSES(two, u"room:"_s);
    ServerProcess &a = *two.a, &b = *two.b;
    ServerConfig pgConfig;
    pgConfig.engine = u"postgres"_s;
    pgConfig.pgConnInfo = two.conninfo;

    QNetworkAccessManager network;
    const QString anna = signUp(network, a.port(), u"Anna"_s);
    const QString bob = signUp(network, b.port(), u"Bob"_s);
    QVERIFY(!anna.isEmpty() && !bob.isEmpty());
    const auto roomOn = [&](quint16 port, const QString &token) {
        return post(network, port, u"recuperationpseudo"_s, {}, token).xmlTexts(u"pseudo"_s);
    };
    // Anna enters through A with her camera on; B lists her once its copy of the lobby has her.
    QCOMPARE_EQ(post(network, a.port(), u"insertionpseudodanschatroom"_s, {}, anna).status, 200);
    QCOMPARE_EQ(
        post(network, a.port(), u"camoupascam"_s, { { u"cam"_s, u"1"_s } }, anna).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(roomOn(b.port(), bob), QStringList { u"Anna"_s }, 1000);
    // Bob enters after her through B and watches her camera; A sees him in order, watching.
    post(network, b.port(), u"insertionpseudodanschatroom"_s, {}, bob);
    QCOMPARE_EQ(post(network, b.port(), u"ilaunecamoupas"_s,
                    { { u"infocam"_s, u"cam1"_s }, { u"pseudo"_s, u"Anna"_s } }, bob)
                    .object()
                    .value(u"ligne"_s)
                    .toInt(-1),
        1);
    QTRY_COMPARE_WITH_TIMEOUT(roomOn(a.port(), anna), QStringList({ u"Anna"_s, u"Bob"_s }), 1000);
    QCOMPARE_EQ(post(network, a.port(), u"quelpseudomematte"_s, {}, anna).array(),
        QJsonArray({ QJsonObject({ { u"pseudo"_s, u"Bob"_s } }) }));

    // A duo asked through A, accepted through B; a line written through A is read through B.
    // The polls that each process keeps follow the other's writes within a moment.
    const auto poll
        = [&](quint16 port, const QString &path, const QString &key, const QString &token) {
              return post(network, port, path, {}, token).object().value(key).toInt(-1);
          };
    const auto bobsCountOnB
        = [&] { return poll(b.port(), u"login/nbremessages"_s, u"nombremessage"_s, bob); };
    const auto annaAcceptedOnA
        = [&] { return poll(a.port(), u"duoaccepte"_s, u"duoaccepte"_s, anna); };
    QCOMPARE_EQ(bobsCountOnB(), 0);
    QCOMPARE_EQ(annaAcceptedOnA(), 0);
    post(network, a.port(), u"demandeduolive"_s, { { u"pseudo"_s, u"Bob"_s } }, anna);
    QTRY_COMPARE_WITH_TIMEOUT(bobsCountOnB(), 1, 1000);
    QCOMPARE_EQ(
        post(network, b.port(), u"acceptationduo"_s, { { u"auteur"_s, u"Anna"_s } }, bob).status,
        200);
    QTRY_COMPARE_WITH_TIMEOUT(annaAcceptedOnA(), 2, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(bobsCountOnB(), 0, 1000);
    const auto bobsLinesOnB = [&] {
        return messages(
            post(network, b.port(), u"conversationduo"_s, { { u"partenaire"_s, u"Anna"_s } }, bob));
    };
    // Anna joins first (which changes both members' duo), then B keeps Bob's lines.
    post(network, a.port(), u"deconnexionduo"_s, { { u"partenaire"_s, u"Bob"_s } }, anna);
    QCOMPARE_EQ(bobsLinesOnB(), QStringList { u"Duo entre Anna et Bob"_s });
    QCOMPARE_EQ(post(network, a.port(), u"envoimessageduo"_s,
                    { { u"partenaire"_s, u"Bob"_s }, { u"message"_s, u"salut"_s } }, anna)
                    .status,
        200);
    QTRY_COMPARE_WITH_TIMEOUT(
        bobsLinesOnB(), QStringList({ u"Duo entre Anna et Bob"_s, u"Anna : salut"_s }), 1000);

    // The database holds the duo request, and none of the room, the watches or the lines.
    QString error;
    std::unique_ptr<Database> db = Database::open(pgConfig, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE_EQ(db->scalar("SELECT count(*) FROM duos").toInt(), 1);
    for (const char *count : { "SELECT count(*) FROM room_members",
             "SELECT count(*) FROM room_watch", "SELECT count(*) FROM duo_lines" })
        QVERIFY2(db->scalar(count).toInt() == 0, count);

    // Anna leaves through A: B's room no longer has her, and back in she has no watcher left.
    post(network, a.port(), u"effacerpseudoduchatroom"_s, {}, anna);
    QCOMPARE_EQ(roomOn(b.port(), bob), QStringList { u"Bob"_s });
    post(network, a.port(), u"insertionpseudodanschatroom"_s, {}, anna);
    QCOMPARE_EQ(post(network, a.port(), u"quelpseudomematte"_s, {}, anna).array(), QJsonArray());
}

void ClusterTest::revocationReachesEveryProcess()
{
    TWO_PROCESSES(two, u"revoke:"_s);
    ServerProcess &a = *two.a, &b = *two.b;

    QNetworkAccessManager network;
    const QString token = signUp(network, a.port(), u"Leaver"_s);
    QVERIFY(!token.isEmpty());
    // B knows the token (its cache holds it), then the member signs out through A.
    QCOMPARE_EQ(post(network, b.port(), u"deconnexion"_s, {}, token).status, 200);
    QCOMPARE_EQ(post(network, a.port(), u"coupure"_s, {}, token).status, 200);
    QElapsedTimer since;
    since.start();
    QTRY_COMPARE_WITH_TIMEOUT(
        post(network, b.port(), u"deconnexion"_s, {}, token).status, 401, 1000);
    // Pushed to B as it is published: within a message's way.
    QCOMPARE_LE(since.elapsed(), 300);
    QCOMPARE_EQ(post(network, a.port(), u"deconnexion"_s, {}, token).status, 401);
}

void ClusterTest::suspensionReachesEveryProcess()
{
    TWO_PROCESSES(two, u"suspend:"_s);
    ServerProcess &a = *two.a, &b = *two.b;

    QNetworkAccessManager network;
    const QString token = signUp(network, a.port(), u"Rogue"_s);
    QVERIFY(!signUp(network, a.port(), u"Target"_s).isEmpty());
    const Fields line { { u"pseudo"_s, u"Target"_s }, { u"message"_s, u"encore"_s } };
    // Both processes know the token (their caches hold it) and take his messages.
    for (const ServerProcess *p : { &a, &b })
        QCOMPARE_EQ(post(network, p->port(), u"areacontacter"_s, line, token).status, 200);
    QProcess moderate;
    moderate.start(qEnvironmentVariable("VELUNOR_SERVER_BIN"),
        QStringList { u"moderate"_s, u"--data"_s, two.dataA.path(), u"--db"_s, u"postgres"_s,
            u"--pg"_s, two.conninfo, u"--redis-prefix"_s, two.prefix }
            + two.redisArguments + QStringList { u"suspend"_s, u"Rogue"_s });
    QVERIFY(moderate.waitForFinished(30'000));
    QCOMPARE_EQ(moderate.exitCode(), 0);
    // Told, not found out when a cache lets go: within a message's way on both.
    for (const ServerProcess *p : { &b, &a }) {
        QTRY_COMPARE_WITH_TIMEOUT(
            post(network, p->port(), u"deconnexion"_s, {}, token).status, 401, 500);
        QCOMPARE_EQ(post(network, p->port(), u"areacontacter"_s, line, token).status, 401);
    }
}

void ClusterTest::revocationsToldWhileAwayAreReadBack()
{
    TWO_PROCESSES(two, u"away:"_s);
    ServerProcess &a = *two.a, &b = *two.b;

    QNetworkAccessManager network;
    const QString token = signUp(network, a.port(), u"Leaver"_s);
    QVERIFY(!token.isEmpty());
    QCOMPARE_EQ(post(network, b.port(), u"deconnexion"_s, {}, token).status, 200);
    // Every listening connection is cut; the sign-out is told while B is not listening.
    QString error;
    QVERIFY2(RedisInstance::shared(&error)->command("CLIENT KILL TYPE pubsub").startsWith(':'),
        qPrintable(error));
    QCOMPARE_EQ(post(network, a.port(), u"coupure"_s, {}, token).status, 200);
    QTest::qWait(1000); // B listens again
    QCOMPARE_EQ(post(network, b.port(), u"deconnexion"_s, {}, token).status, 401);
}

// A process that listens again but cannot read back what it missed must read it all back the
// next time, however long it listened in between.
void ClusterTest::aFailedReadBackIsMadeAgainInFull()
{
    if (!RedisInstance::available())
        QSKIP("the Redis server is not installed");
    QString error;
    RedisInstance *redis = RedisInstance::shared(&error);
    QVERIFY2(redis, qPrintable(error));
    RedisLink link(RedisEndpoint::parse(redis->address(), RedisInstance::User, redis->password()));
    const QByteArray prefix = "readback:", log = prefix + "rvlog";
    std::atomic<qint64> now = 1'000'000;
    RedisMirror mirror(link, prefix, [&] { return now.load(); });
    mirror.start();
    mirror.listening(true);
    mirror.listening(false);
    RedisLiveState::revokeIn(link, prefix, "away", now += 1000, 3'600'000);
    // The log cannot be read for a while: the next read back fails.
    link.command({ "RENAME", log, log + "-kept" });
    link.command({ "SET", log, "x" });
    mirror.listening(true);
    QVERIFY(!mirror.isRevoked("away")); // not known: Redis is asked
    now += 60'000;
    mirror.listening(false);
    link.command({ "DEL", log });
    link.command({ "RENAME", log + "-kept", log });
    mirror.listening(true);
    QCOMPARE_EQ(mirror.isRevoked("away"), std::optional(true));
}

void ClusterTest::pollsForgetWhatTheyMayHaveMissed()
{
    TWO_PROCESSES(two, u"missed:"_s);
    ServerProcess &a = *two.a, &b = *two.b;

    QNetworkAccessManager network;
    const QString anna = signUp(network, a.port(), u"Anna"_s);
    const QString bob = signUp(network, b.port(), u"Bob"_s);
    QVERIFY(!anna.isEmpty() && !bob.isEmpty());
    const auto bobsCountOnB = [&] {
        return post(network, b.port(), u"login/nbremessages"_s, {}, bob)
            .object()
            .value(u"nombremessage"_s)
            .toInt(-1);
    };
    QTRY_COMPARE_WITH_TIMEOUT(bobsCountOnB(), 0, 1000); // kept by B once it listens
    // Every listening connection is cut; Anna's request is told while B is not listening.
    QString error;
    QVERIFY2(RedisInstance::shared(&error)->command("CLIENT KILL TYPE pubsub").startsWith(':'),
        qPrintable(error));
    post(network, a.port(), u"demandeduolive"_s, { { u"pseudo"_s, u"Bob"_s } }, anna);
    QTest::qWait(1000); // B listens again
    QCOMPARE_EQ(bobsCountOnB(), 1);
}

namespace {

/// Sends a write to A, which fails to keep its answer and is killed before anything else: B
/// takes over the row A reserved and runs the write again, so none of A's may stay. A's status.
int killedBeforeItsAnswer(TwoProcesses &two, QNetworkAccessManager &network, const QString &path,
    const Fields &fields, const QString &token, const QByteArray &key)
{
    if (!execute(two.conninfo,
            "CREATE FUNCTION no_answer() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN RAISE EXCEPTION 'no answer'; END $$; "
            "CREATE TRIGGER no_answer BEFORE UPDATE ON replays FOR EACH ROW "
            "WHEN (NEW.status IS NOT NULL) EXECUTE FUNCTION no_answer()"))
        return -1;
    const int status = post(network, two.a->port(), path, fields, token, key).status;
    two.a->kill();
    return execute(two.conninfo, "DROP TRIGGER no_answer ON replays") ? status : -1;
}

} // namespace

void ClusterTest::aWriteDiesWithAProcessThatDidNotAnswer()
{
    TWO_PROCESSES(two, u"killed:"_s);
    ServerConfig pgConfig;
    pgConfig.engine = u"postgres"_s;
    pgConfig.pgConnInfo = two.conninfo;
    QString error;
    std::unique_ptr<Database> db = Database::open(pgConfig, &error);
    QVERIFY2(db, qPrintable(error));

    QNetworkAccessManager network;
    const QString anna = signUp(network, two.a->port(), u"Anna"_s);
    QVERIFY(!anna.isEmpty());
    post(network, two.a->port(), u"insertionpseudodanschatroom"_s, {}, anna);
    const Fields hello { { u"message"_s, u"bonjour"_s } };
    const int onA
        = killedBeforeItsAnswer(two, network, u"jenvoimonmessage"_s, hello, anna, "room-1");
    QCOMPARE_EQ(onA, 500); // A's answer said it did not write
    QCOMPARE_EQ(
        post(network, two.b->port(), u"jenvoimonmessage"_s, hello, anna, "room-1").status, 200);
    QCOMPARE_EQ(
        post(network, two.b->port(), u"jenvoimonmessage"_s, hello, anna, "room-1").status, 200);
    QCOMPARE_EQ(db->scalar("SELECT count(*) FROM room_messages").toInt(), 1);
}

void ClusterTest::aRegistrationDiesWithAProcessThatDidNotAnswer()
{
    TWO_PROCESSES(two, u"killedsignup:"_s);
    // Its answer comes after the password's hash, off the thread that took the request.
    const Fields berthe { { u"pseudo"_s, u"Berthe"_s }, { u"passe"_s, u"secret1"_s },
        { u"genre"_s, u"2"_s }, { u"cherche"_s, u"1"_s }, { u"annee"_s, u"1990"_s },
        { u"codepostal"_s, u"35000"_s }, { u"ville"_s, u"Rennes"_s } };
    QNetworkAccessManager network;
    QCOMPARE_EQ(
        killedBeforeItsAnswer(two, network, u"insertioninscrits"_s, berthe, {}, "signup-1"), 500);
    // Run again on B, the registration succeeds: had A's member stayed, B would find the
    // pseudonym taken and the member who registered would be told so.
    const HttpReply resent
        = post(network, two.b->port(), u"insertioninscrits"_s, berthe, {}, "signup-1");
    QCOMPARE_EQ(resent.status, 200);
    const QString token = resent.object().value(u"token"_s).toString();
    QVERIFY2(!token.isEmpty(), resent.body.constData());
    QCOMPARE_EQ(post(network, two.b->port(), u"insertioninscrits"_s, berthe, {}, "signup-1")
                    .object()
                    .value(u"token"_s)
                    .toString(),
        token);
}

// Redis is written before the answer commits: a request run again after its process died
// finds its line there already.
void ClusterTest::aDuoLineOfOneRequestIsAddedOnce()
{
    if (!RedisInstance::available())
        QSKIP("the Redis server is not installed");
    QString error;
    RedisInstance *redis = RedisInstance::shared(&error);
    QVERIFY2(redis, qPrintable(error));
    RedisLink link(RedisEndpoint::parse(redis->address(), RedisInstance::User, redis->password()));
    RedisRoomState room(link, "once:");
    room.addDuoLine(7, u"Anna : salut"_s, 0, "first");
    room.addDuoLine(7, u"Anna : salut"_s, 0, "first");
    room.addDuoLine(7, u"Anna : salut"_s, 0); // unnamed: a line each time
    room.addDuoLine(8, u"Zoe : coucou"_s, 0, "other");
    room.addDuoLine(7, u"Bob : re"_s, 0, "other"); // names are per request, not per duo
    QCOMPARE_EQ(room.duoLines(7), QStringList({ u"Anna : salut"_s, u"Anna : salut"_s }));
    QCOMPARE_EQ(room.duoLines(8), QStringList { u"Zoe : coucou"_s });
}

void ClusterTest::redisTakesTheServerOnItsCredentialsOnly_data()
{
    QTest::addColumn<QByteArray>("password"); // empty: none given
    QTest::addColumn<bool>("ownerOnly"); // the file is its owner's only
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the right password") << "right"_ba << true << QString();
    QTest::newRow("a wrong password") << "Wr0ngPass"_ba << true << u"refused the credentials"_s;
    QTest::newRow("a password others can read")
        << "right"_ba << false << u"--redis-password-file"_s;
    QTest::newRow("no password") << QByteArray() << true << u"NOAUTH"_s;
}

void ClusterTest::redisTakesTheServerOnItsCredentialsOnly()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, ownerOnly);
    QFETCH(QString, refusal);
    if (!RedisInstance::available())
        QSKIP("the Redis server is not installed");
    QString error;
    RedisInstance *redis = RedisInstance::shared(&error);
    QVERIFY2(redis, qPrintable(error));
    const QByteArray secret = password == "right" ? redis->password() : password;
    QTemporaryDir data;
    QStringList args { u"--data"_s, data.path(), u"--redis"_s, redis->address() };
    if (!secret.isEmpty()) {
        QFile file(data.filePath(u"redis.password"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(secret + '\n');
        file.setPermissions(ownerOnly ? QFile::ReadOwner | QFile::WriteOwner
                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        args << u"--redis-user"_s << QString::fromLatin1(RedisInstance::User)
             << u"--redis-password-file"_s << file.fileName();
    }
    ServerProcess server(args, true);
    if (refusal.isEmpty()) {
        QCOMPARE_NE(server.port(), 0);
        return;
    }
    QCOMPARE_EQ(server.port(), 0);
    QVERIFY(server.exited(10'000));
    const QByteArray log = server.log();
    QVERIFY2(log.contains(refusal.toUtf8()), log.constData());
    QVERIFY2(!log.contains(secret) || secret.isEmpty(), "the password is in the log");
}

QTEST_GUILESS_MAIN(ClusterTest)
#include "tst_cluster.moc"
