// Resent requests that write: the first answer again instead of a second run, in one process,
// after a kill, and across processes on one PostgreSQL.
#include "pgcluster.h"
#include "rawclient.h"
#include "replay/replaymemory.h"
#include "replay/replaytable.h"
#include "serverfixture.h"
#include "serverprocess.h"
#include "storage/database.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;

// Sends writes twice and checks that the second copy gets the first answer while the work is done
// once. Each check pairs the returned body with a count of stored rows, because two runs of one
// request can give the same body. Most tests talk over HTTP to an in-process server; one kills and
// restarts a real server process, one drives ReplayMemory directly under a manual clock, and one
// runs two servers on a shared PostgreSQL while writing ReplayTable rows by hand. Each test builds
// its own server or memory, so they share only the constants and helpers below and can run in any
// order.
class ReplaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resendIsAnsweredNotApplied_data();
    void resendIsAnsweredNotApplied();
    void registrationAndSignInResent_data() { ServerFixture::addEngineRows(); }
    void registrationAndSignInResent();
    void concurrentResendsRunOnce_data() { ServerFixture::addEngineRows(); }
    void concurrentResendsRunOnce();
    void firstAnswersExpire_data() { ServerFixture::addEngineRows(); }
    void firstAnswersExpire();
    void oneMembersWritesKeepOthersAnswers_data() { ServerFixture::addEngineRows(); }
    void oneMembersWritesKeepOthersAnswers();
    void answersOutliveAKill();
    void keysAreChecked();
    void memoryIsBoundedAndAnswersWaiters();
    void processesShareFirstAnswers();
};

namespace {

// Reused on purpose for different operations and different bodies: the tests expect a key to match
// only together with the sender, the path and the body.
const QByteArray Key = "3f2a9c0d5e7b41a88c6d2e1f0a9b8c7d";

// Only the pseudo varies, so two calls with the same name give the same body. A resend must repeat
// the body exactly, since a changed body under the same key counts as a new request.
Fields registration(const QString &pseudo)
{
    return { { u"pseudo"_s, pseudo }, { u"passe"_s, u"secret1"_s }, { u"genre"_s, u"1"_s },
        { u"cherche"_s, u"2"_s }, { u"annee"_s, u"1990"_s }, { u"codepostal"_s, u"35000"_s },
        { u"ville"_s, u"Rennes"_s }, { u"indice"_s, u"0"_s }, { u"nomregion"_s, u"Bretagne"_s } };
}

// Bob must be signed up before this is sent. processesShareFirstAnswers writes the same fields by
// hand as "pseudo=Bob&message=Salut" to compute matching ids, so a change of text or field order
// here must be made there too.
const Fields Hello { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"Salut"_s } };

qint64 count(ServerFixture &server, const char *sql)
{
    return server.db().scalar(sql).toLongLong();
}

// Goes through the server with the member's own token. A missing field gives -1, so a refused
// request cannot pass for a member with no messages.
int liveCount(ServerFixture &server, const QString &token)
{
    return server.post(u"login/nbremessages"_s, {}, token)
        .object()
        .value(u"nombremessage"_s)
        .toInt(-1);
}

} // namespace

void ReplaysTest::resendIsAnsweredNotApplied_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("byCarl");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("stored");
    const QString area = u"areacontacter"_s;
    for (const char *engine : { "sqlite", "postgres" }) {
        // Fills the engine column and returns the row, so that the values streamed after each call
        // land in the five remaining columns, in the order they were added.
        const auto row = [engine](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", engine, name) << QString::fromLatin1(engine);
        };
        // The only row that repeats everything, hence one stored message. Each row below changes
        // one part of the request's identity and so expects two: the first write and a second run.
        row("resent") << false << area << u"Salut"_s << Key << 1;
        row("other member") << true << area << u"Salut"_s << Key << 2;
        row("other operation") << false << u"arearepondrelive"_s << u"Salut"_s << Key << 2;
        row("other body") << false << area << u"Salut !"_s << Key << 2;
        row("other key") << false << area << u"Salut"_s << QByteArray("other-key") << 2;
        row("no key") << false << area << u"Salut"_s << QByteArray() << 2;
    }
}

void ReplaysTest::resendIsAnsweredNotApplied()
{
    VELUNOR_FIXTURE(server);
    QFETCH(bool, byCarl);
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(QByteArray, key);
    QFETCH(int, stored);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    const HttpReply first = server.post(u"areacontacter"_s, Hello, anna, Key);
    QCOMPARE_EQ(first.status, 200);
    // arearepondrelive names the recipient `auteur` and the text `textearea`.
    const Fields second = path == "areacontacter"_L1
        ? Fields { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, message } }
        : Fields { { u"auteur"_s, u"Bob"_s }, { u"textearea"_s, message } };
    const HttpReply again = server.post(path, second, byCarl ? carl : anna, key);
    QCOMPARE_EQ(again.status, 200);
    // Holds for the rows that run twice as well, since both messages are answered alike. It is the
    // count on the next line that tells a repeated answer from a second run.
    QCOMPARE_EQ(again.body, first.body);
    QCOMPARE_EQ(liveCount(server, bob), stored);
}

void ReplaysTest::registrationAndSignInResent()
{
    VELUNOR_FIXTURE(server);
    // No token goes with a registration, so only the operation, the key and the body can link the
    // two copies.
    const HttpReply first = server.post(u"insertioninscrits"_s, registration(u"Zoe"_s), {}, Key);
    QVERIFY(!first.object().value(u"token"_s).toString().isEmpty());
    // Not "Ce pseudo existe déjà": the first answer, token included.
    QCOMPARE_EQ(
        server.post(u"insertioninscrits"_s, registration(u"Zoe"_s), {}, Key).body, first.body);
    QCOMPARE_EQ(count(server, "SELECT count(*) FROM members"), 1);
    // The same body without the key is a new request: the name is now taken, and the answer has no
    // token. This shows that it was the key that brought the first answer back above.
    QCOMPARE_EQ(server.post(u"insertioninscrits"_s, registration(u"Zoe"_s)).object(),
        QJsonObject({ { u"rows"_s, 1 } }));

    const Fields login { { u"pseudo"_s, u"Zoe"_s }, { u"passe"_s, u"secret1"_s } };
    // Taken as a starting point because the registration may have opened sessions of its own. The
    // two sign-ins together must add exactly one.
    const qint64 sessions = count(server, "SELECT count(*) FROM sessions");
    const HttpReply signedIn = server.post(u"loginpseudo"_s, login, {}, "login-key");
    QVERIFY(!signedIn.object().value(u"token"_s).toString().isEmpty());
    QCOMPARE_EQ(server.post(u"loginpseudo"_s, login, {}, "login-key").body, signedIn.body);
    QCOMPARE_EQ(count(server, "SELECT count(*) FROM sessions"), sessions + 1);
}

void ReplaysTest::concurrentResendsRunOnce()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    // Six copies at once, on as many connections and serving threads as the network layer takes.
    QList<QNetworkReply *> replies;
    // All twelve requests leave before any answer is awaited, so copies can meet while the first
    // is still running. Registrations take the even places and messages the odd ones.
    for (int i = 0; i < 6; ++i) {
        replies << server.send(u"insertioninscrits"_s, registration(u"Zoe"_s), {}, Key);
        replies << server.send(u"areacontacter"_s, Hello, anna, Key);
    }
    QList<HttpReply> answers;
    for (QNetworkReply *reply : replies)
        answers << ServerFixture::wait(reply);
    QVERIFY(!answers[0].object().value(u"token"_s).toString().isEmpty());
    // Compares each copy with the first of its kind: index 7 is a message and is checked against
    // answers[1], index 8 a registration checked against answers[0].
    for (qsizetype i = 2; i < answers.size(); ++i)
        QCOMPARE_EQ(answers[i].body, answers[i % 2].body);
    // Anna, Bob and a single Zoe, although six registrations for her were sent.
    QCOMPARE_EQ(count(server, "SELECT count(*) FROM members"), 3);
    QCOMPARE_EQ(liveCount(server, bob), 1);
}

void ReplaysTest::firstAnswersExpire()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const qint64 ttl = ServerConfig().replayTtlMs;
    server.post(u"areacontacter"_s, Hello, anna, Key);
    // One second before the first answer runs out, so the copy is still answered from it and Bob
    // keeps one message.
    server.clock.advance(ttl - 1000);
    server.post(u"areacontacter"_s, Hello, anna, Key);
    QCOMPARE_EQ(liveCount(server, bob), 1);
    // Now at ttl - 1000 + 2000, one second past the lifetime counted from the first write. The
    // copy sent in between must not have extended it, or this third request would be answered
    // without running and the count would stay at 1.
    server.clock.advance(2000);
    server.post(u"areacontacter"_s, Hello, anna, Key);
    QCOMPARE_EQ(liveCount(server, bob), 2);
}

void ReplaysTest::oneMembersWritesKeepOthersAnswers()
{
    // The engine is read and checked by hand here because the fixture is built directly, with a
    // callback that lowers replayMax to 20 so that a short flood can exceed it.
    QFETCH(QString, engine);
    if (engine == "postgres"_L1 && !PgCluster::available())
        QSKIP("PostgreSQL server binaries are not installed");
    ServerFixture server(engine, {}, [](ServerConfig &config) { config.replayMax = 20; });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    const HttpReply first = server.post(u"areacontacter"_s, Hello, anna, Key);
    // Carl writes twice his count, then again past the purge's round.
    const auto flood = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            // A new text and a new key each time make every line a separate write with its own
            // kept answer.
            const Fields line { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"n%1"_s.arg(i) } };
            QCOMPARE_EQ(
                server.post(u"areacontacter"_s, line, carl, "carl-" + QByteArray::number(i)).status,
                200);
        }
    };
    // Forty writes against a limit of twenty: if the limit were shared by all members, Anna's
    // older answer would be among the first to go.
    flood(0, 40);
    server.clock.advance(61'000);
    flood(40, 41);
    // Counted after the flood, so that Anna's resend can be shown to add nothing, whatever number
    // Carl's lines have reached.
    const int stored = liveCount(server, bob);
    QCOMPARE_EQ(server.post(u"areacontacter"_s, Hello, anna, Key).body, first.body);
    QCOMPARE_EQ(liveCount(server, bob), stored);
    // The table does not keep what Carl's count let go.
    QCOMPARE_LE(count(server, "SELECT count(*) FROM replays"), 1 + 20);
}

// A write committed by a server killed before it could answer, resent to the server started
// again on the same data: the answer kept with the write, not a second run.
void ReplaysTest::answersOutliveAKill()
{
    // Declared before both servers so that the directory outlives them: the second process must
    // find what the first one left there.
    QTemporaryDir data;
    const QStringList args { u"--data"_s, data.path() };
    // Opens a new connection for each request, so nothing depends on a connection to the killed
    // process. The bearer header is added only when a token is given; registration and sign-in go
    // without one.
    const auto ask = [](quint16 port, const QByteArray &path, const QByteArray &body,
                         const QByteArray &key, const QByteArray &token = {}) {
        RawClient client(port);
        const QByteArray bearer = token.isEmpty() ? "" : "Authorization: Bearer " + token + "\r\n";
        client.send(RawClient::post(path, body, bearer + "Idempotency-Key: " + key + "\r\n"));
        return client.read();
    };
    const auto tokenOf = [](const RawClient::Answer &answer) {
        return QJsonDocument::fromJson(answer.body)["token"_L1].toString().toLatin1();
    };
    // Ends with an open "pseudo=" so that a name can be appended, and gives both registrations of
    // Zoe the same bytes.
    const QByteArray form = "passe=secret1&genre=2&cherche=1&annee=1990&codepostal=35000"
                            "&ville=Rennes&indice=0&nomregion=Bretagne&pseudo=";
    const QByteArray hello = "pseudo=Bob&message=Salut";
    // Kept outside the block because the answers of the first process are compared with those of
    // the second.
    RawClient::Answer registered, written;
    {
        ServerProcess server(args);
        QVERIFY(server.port() != 0);
        QCOMPARE_EQ(ask(server.port(), "insertioninscrits", form + "Bob", "bob").status, 200);
        registered = ask(server.port(), "insertioninscrits", form + "Zoe", Key);
        QVERIFY(!tokenOf(registered).isEmpty());
        written = ask(server.port(), "areacontacter", hello, "live", tokenOf(registered));
        QCOMPARE_EQ(written.status, 200);
        server.kill();
    }
    // This process starts with nothing in memory, so a body equal to the earlier one has to come
    // from the data directory.
    ServerProcess again(args);
    QVERIFY(again.port() != 0);
    // Its token, not "pseudo taken"; the live message not sent twice.
    QCOMPARE_EQ(ask(again.port(), "insertioninscrits", form + "Zoe", Key).body, registered.body);
    // Also needs the token from before the kill to be accepted, since the sender is part of what
    // identifies the request.
    QCOMPARE_EQ(
        ask(again.port(), "areacontacter", hello, "live", tokenOf(registered)).body, written.body);
    const QByteArray bob
        = tokenOf(ask(again.port(), "loginpseudo", "pseudo=Bob&passe=secret1", "sign-in"));
    const RawClient::Answer live = ask(again.port(), "login/nbremessages", {}, "count", bob);
    QCOMPARE_EQ(QJsonDocument::fromJson(live.body)["nombremessage"_L1].toInt(), 1);
}

void ReplaysTest::keysAreChecked()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    // One character too long, a space inside, and bytes outside ASCII. Each is refused before the
    // message is written, as the count of 0 below confirms.
    for (const QByteArray &bad : { QByteArray(129, 'k'), "two words"_ba, "cl\xc3\xa9"_ba })
        QCOMPARE_EQ(server.post(u"areacontacter"_s, Hello, anna, bad).status, 400);
    QCOMPARE_EQ(liveCount(server, bob), 0);
    // The longest key accepted, which puts the limit between 128 and 129 characters.
    QCOMPARE_EQ(server.post(u"areacontacter"_s, Hello, anna, QByteArray(128, 'k')).status, 200);
    // Operations that do not write ignore the header.
    QCOMPARE_EQ(server.post(u"deconnexion"_s, {}, anna, "two words").status, 200);
}

void ReplaysTest::memoryIsBoundedAndAnswersWaiters()
{
    using Claim = ReplayMemory::Claim;
    ManualClock clock;
    // The steps of the clock below show two of these settings: an answer is kept for 1000 ms, and
    // a claim left without an answer for 500 ms can be taken over.
    ReplayMemory memory(clock, { 1000, 2, 2, 500 });
    QObject context;
    QList<QByteArray> delivered;
    const auto deliver = [&](const ReplayAnswer &a) { delivered << a.body; };
    ReplayAnswer answer;
    // Entries belong to member 1 unless told otherwise. A waiting claim is answered later through
    // deliver, an answered one at once through the shared answer variable.
    const auto claim = [&](const char *digest, qint64 member = 1) {
        return memory.claim({ digest, {}, member }, &context, deliver, &answer);
    };
    QCOMPARE(claim("a"), Claim::First);
    QCOMPARE(claim("a"), Claim::Waiting);
    memory.complete("a", { 200, "text/plain", "first" });
    // Retried because the callback may need a turn of the event loop. Exactly one entry is
    // expected: the first claimant completes the work itself and is not called back.
    QTRY_COMPARE(delivered, QList<QByteArray> { "first" });
    QCOMPARE(claim("a"), Claim::Answered);
    QCOMPARE(answer.body, "first");

    // An answer that changed nothing lets the next copy run.
    QCOMPARE(claim("busy"), Claim::First);
    memory.complete("busy", { 429, "text/plain", "later" });
    QCOMPARE(claim("busy"), Claim::First);
    // This answer is kept, so member 1 now holds two entries, "a" and "busy", which is his full
    // share.
    memory.complete("busy", { 200, "text/plain", "done" });

    // Two entries per member at most: a third drops his oldest, never another member's.
    for (const char *other : { "c", "d", "e" }) {
        QCOMPARE(claim(other, 2), Claim::First);
        memory.complete(other, { 200, "text/plain", "other" });
    }
    QCOMPARE(memory.takeDropped(), QList<QByteArray> { "c" });
    // Still there after member 2 went over his own limit. Reading it does not make it younger: the
    // next claim drops it all the same as the oldest.
    QCOMPARE(claim("a"), Claim::Answered);
    QCOMPARE(claim("b"), Claim::First);
    // "busy" and "b" for member 1, "d" and "e" for member 2. A claim still without an answer
    // counts as an entry, as "b" does here.
    QCOMPARE(memory.size(), 4);
    // Only "a", not "c" again: taking the list also empties it.
    QCOMPARE(memory.takeDropped(), QList<QByteArray> { "a" });
    QCOMPARE(claim("a"), Claim::First);
    memory.complete("a", { 200, "text/plain", "second" });
    QCOMPARE(claim("a"), Claim::Answered);
    // Exactly the lifetime, not one millisecond more: an answer of age 1000 is already gone.
    clock.advance(1000);
    QCOMPARE(claim("a"), Claim::First);

    // A first that never answers is taken over; its waiters get the new answer.
    delivered.clear();
    clock.advance(1000);
    QCOMPARE(claim("stuck"), Claim::First);
    QCOMPARE(claim("stuck"), Claim::Waiting);
    clock.advance(500);
    QCOMPARE(claim("stuck"), Claim::First);
    memory.complete("stuck", { 200, "text/plain", "rerun" });
    // The waiter joined the first claim, yet the answer comes from the claim that took over. One
    // delivery, because the claim that took over was told to run and not to wait.
    QTRY_COMPARE(delivered, QList<QByteArray> { "rerun" });
}

void ReplaysTest::processesShareFirstAnswers()
{
    VELUNOR_PG_PAIR(first, second);
    const HttpReply zoe = first.post(u"insertioninscrits"_s, registration(u"Zoe"_s), {}, Key);
    const QString token = zoe.object().value(u"token"_s).toString();
    QVERIFY(!token.isEmpty());
    QCOMPARE_EQ(
        second.post(u"insertioninscrits"_s, registration(u"Zoe"_s), {}, Key).body, zoe.body);

    // At the same time on both: one runs, the other waits for its answer in the table.
    const QString bob = first.signUp(u"Bob"_s);
    QNetworkReply *one = first.send(u"areacontacter"_s, Hello, token, "live-key");
    QNetworkReply *other = second.send(u"areacontacter"_s, Hello, token, "live-key");
    // The key is the one Zoe registered with, but the body differs, so this is a new request and
    // must create Yann rather than return Zoe's answer.
    QNetworkReply *yann = first.send(u"insertioninscrits"_s, registration(u"Yann"_s), {}, Key);
    QNetworkReply *yannAgain
        = second.send(u"insertioninscrits"_s, registration(u"Yann"_s), {}, Key);
    QCOMPARE_EQ(ServerFixture::wait(one).status, 200);
    QCOMPARE_EQ(ServerFixture::wait(other).status, 200);
    const HttpReply yannFirst = ServerFixture::wait(yann);
    QVERIFY(yannFirst.object().contains(u"token"_s));
    QCOMPARE_EQ(ServerFixture::wait(yannAgain).body, yannFirst.body);
    QCOMPARE_EQ(liveCount(first, bob), 1);
    // Zoe, Bob and Yann, each registered once although Zoe and Yann were sent to both servers.
    QCOMPARE_EQ(count(first, "SELECT count(*) FROM members"), 3);

    // A request another process holds and has not answered yet: this one waits for it.
    const qint64 zoeNumber = zoe.object().value(u"indice"_s).toString().toLongLong();
    // Has to equal the id the server works out for the request sent below: same key, path, member
    // number and encoded body. Any difference and the request would run at once instead of waiting
    // on this row.
    const auto held
        = ReplayId::of("held", u"areacontacter"_s, zoeNumber, "pseudo=Bob&message=Salut");
    constexpr qint32 aliveOwner = 4242, deadOwner = 4243;
    // The owner's lock lives on this database connection. As long as second keeps it open, the
    // rows reserved under this number count as held by a living process.
    QVERIFY(ReplayTable::holdOwner(second.db(), aliveOwner));
    const ReplayTable::Times times { second.clock.now().toMSecsSinceEpoch(), 60000, 60000,
        aliveOwner };
    QVERIFY(ReplayTable::reserve(second.db(), held, times));
    QNetworkReply *waiting = first.send(u"areacontacter"_s, Hello, token, "held");
    QTest::qWait(100); // lets it reach the server and find the row pending
    QVERIFY(!waiting->isFinished());
    // Plays the part of the other process finishing. The body is one that sending a message would
    // not produce, so receiving it proves that the waiter read the table and did not run the
    // request.
    ReplayTable::store(second.db(), held, { 200, "application/json", R"({"ok":"other"})" });
    QCOMPARE_EQ(ServerFixture::wait(waiting).body, R"({"ok":"other"})");
    QCOMPARE_EQ(liveCount(first, bob), 1);

    // Held by a process that dies while this one waits: this one runs it when it next looks,
    // from a timer, long after the request's own frame has gone.
    const auto dying
        = ReplayId::of("dying", u"areacontacter"_s, zoeNumber, "pseudo=Bob&message=Salut");
    {
        QString error;
        // A connection of its own, so that closing it at the end of the block releases this
        // owner's lock and nothing else, as the death of a process would.
        std::unique_ptr<Database> owner = Database::open(first.config(), &error);
        QVERIFY2(owner, qPrintable(error));
        QVERIFY(ReplayTable::holdOwner(*owner, deadOwner + 1));
        QVERIFY(ReplayTable::reserve(*owner, dying, { times.nowMs, 60000, 60000, deadOwner + 1 }));
        waiting = first.send(u"areacontacter"_s, Hello, token, "dying");
        QTest::qWait(100);
        QVERIFY(!waiting->isFinished());
    } // its connection closes, and its lock with it
    QCOMPARE_EQ(ServerFixture::wait(waiting).status, 200);
    QCOMPARE_EQ(liveCount(first, bob), 2);

    // Held by a process that died before it answered (its lock went with its connection):
    // the resend runs at once, and once.
    const auto orphan
        = ReplayId::of("orphan", u"areacontacter"_s, zoeNumber, "pseudo=Bob&message=Salut");
    // No connection has taken the lock for this number, so the row looks like one left by a dead
    // process from the start.
    QVERIFY(ReplayTable::reserve(second.db(), orphan, { times.nowMs, 60000, 60000, deadOwner }));
    QElapsedTimer taken;
    taken.start();
    const HttpReply resent = first.post(u"areacontacter"_s, Hello, token, "orphan");
    QCOMPARE_EQ(resent.status, 200);
    QCOMPARE_LT(taken.elapsed(), 5000); // not the waiters' 10 s, nor the stuck row's minute
    QCOMPARE_EQ(liveCount(first, bob), 3);
    QCOMPARE_EQ(first.post(u"areacontacter"_s, Hello, token, "orphan").body, resent.body);
    QCOMPARE_EQ(liveCount(first, bob), 3);

    // The table keeps neither the key nor a token in clear.
    QSqlQuery &rows = first.db().run("SELECT id, answer FROM replays");
    int seen = 0;
    while (rows.next()) {
        const QString row = rows.value(0).toString() + rows.value(1).toString();
        QVERIFY(!row.contains(token) && !row.contains(QString::fromLatin1(Key)));
        ++seen;
    }
    rows.finish();
    // One row for each distinct request that carried a key: Zoe, Yann, "live-key", "held", "dying"
    // and "orphan". Their copies added none.
    QCOMPARE_EQ(seen, 6);
}

QTEST_GUILESS_MAIN(ReplaysTest)
#include "tst_replays.moc"
