// Sign-in limits: attempts counted before hashing, growing delays, the member's own address.
#include "auth/passwords.h"
#include "boundclient.h"
#include "core/clock.h"
#include "core/services.h"
#include "front/forwarded.h"
#include "live/loginlimiter.h"
#include "serverfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

class SignInLimitsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void burstIsCountedBeforeHashing_data();
    void burstIsCountedBeforeHashing();
    void fullHashQueueSaysWhenToComeBack();
    void throttleSparesACleanAddress();
    void addressLimitCountsFailuresOnly();
    void forwardedAddressOnlyFromTheBalancer_data();
    void forwardedAddressOnlyFromTheBalancer();
    void forwardedEntryIsTheBalancers_data();
    void forwardedEntryIsTheBalancers();
};

void SignInLimitsTest::burstIsCountedBeforeHashing_data()
{
    QTest::addColumn<bool>("onePseudonym");
    QTest::addColumn<int>("checked");
    QTest::newRow("one pseudonym") << true << LoginLimiter::FreePerPseudo;
    QTest::newRow("one address, many pseudonyms") << false << LoginLimiter::FreePerAddress;
}

void SignInLimitsTest::burstIsCountedBeforeHashing()
{
    QFETCH(bool, onePseudonym);
    QFETCH(int, checked);
    // Real hashing time, so that the burst is all in before the first hash is done.
    ServerFixture server(u"sqlite"_s, {}, [](ServerConfig &c) { c.pwhash = u"interactive"_s; });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    server.signUp(u"Lucie"_s, u"2"_s, u"right1"_s);
    QList<QByteArray> requests;
    for (int i = 0; i < 100; ++i) {
        const QString pseudo = onePseudonym ? u"Lucie"_s : u"Guess%1"_s.arg(i);
        requests << BoundClient::formPost(u"loginpseudo"_s,
            { { u"pseudo"_s, pseudo }, { u"passe"_s, u"wrong%1"_s.arg(i) } }, server.port());
    }
    const Passwords &passwords = server.services().passwords;
    const qint64 before = passwords.verifications();
    const QList<HttpReply> replies
        = BoundClient::burst(server.port(), QHostAddress::LocalHost, requests);
    QCOMPARE_EQ(passwords.verifications() - before, checked);
    int refused = 0, throttled = 0;
    for (const HttpReply &reply : replies) {
        refused += reply.status == 200 && reply.object().value(u"valider"_s).toInt(-1) == 0;
        throttled += reply.status == 429;
    }
    QCOMPARE_EQ(refused, checked);
    QCOMPARE_EQ(throttled, 100 - checked);
}

void SignInLimitsTest::fullHashQueueSaysWhenToComeBack()
{
    ServerFixture server(u"sqlite"_s, {}, [](ServerConfig &c) { c.pwhash = u"interactive"_s; });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    // Registrations have no limit of their own: their hashes fill the queue.
    QList<QByteArray> requests;
    for (int i = 0; i < 2 * Passwords::MaxQueued; ++i) {
        requests << BoundClient::formPost(u"insertioninscrits"_s,
            { { u"pseudo"_s, u"Nouveau%1"_s.arg(i) }, { u"passe"_s, u"secret1"_s },
                { u"genre"_s, u"1"_s }, { u"cherche"_s, u"2"_s }, { u"annee"_s, u"1990"_s },
                { u"codepostal"_s, u"35000"_s }, { u"ville"_s, u"Rennes"_s } },
            server.port());
    }
    int busy = 0;
    for (const HttpReply &reply :
        BoundClient::burst(server.port(), QHostAddress::LocalHost, requests)) {
        if (reply.status != 429)
            continue;
        ++busy;
        QVERIFY2(reply.retryAfter.toInt() >= 1, reply.retryAfter.constData());
    }
    QCOMPARE_GT(busy, 0);
}

void SignInLimitsTest::throttleSparesACleanAddress()
{
    ServerFixture server;
    server.signUp(u"Lucie"_s, u"2"_s, u"right1"_s);
    const QHostAddress attacker(u"127.0.0.1"_s), member(u"127.0.0.2"_s), guesser(u"127.0.0.3"_s);
    const auto signIn = [&](const QHostAddress &from, const QString &password) {
        return BoundClient::post(server.port(), from, u"loginpseudo"_s,
            { { u"pseudo"_s, u"Lucie"_s }, { u"passe"_s, password } });
    };
    const auto refused = [](const HttpReply &reply) {
        return reply.status == 200 && reply.object().value(u"valider"_s).toInt(-1) == 0;
    };
    for (int i = 0; i < LoginLimiter::FreePerPseudo; ++i)
        QVERIFY(refused(signIn(attacker, u"wrong1"_s)));
    // Past the allowance every attempt waits a delay that doubles.
    for (const QByteArray &wait : { "1"_ba, "2"_ba, "4"_ba }) {
        const HttpReply held = signIn(attacker, u"wrong1"_s);
        QCOMPARE_EQ(held.status, 429);
        QCOMPARE_EQ(held.retryAfter, wait);
        server.clock.advance(wait.toInt() * 1000);
        QVERIFY(refused(signIn(attacker, u"wrong1"_s)));
    }
    // The member, from an address that has not failed, is not held by the attack.
    const HttpReply in = signIn(member, u"right1"_s);
    QCOMPARE_EQ(in.status, 200);
    QCOMPARE_EQ(in.object().value(u"token"_s).toString().size(), 64);
    // A fresh address gets one guess, then waits like the others, right password or not.
    QVERIFY(refused(signIn(guesser, u"wrong1"_s)));
    QCOMPARE_EQ(signIn(guesser, u"right1"_s).status, 429);
    QCOMPARE_EQ(signIn(attacker, u"right1"_s).status, 429);
    // The count decays as the attempts leave the window.
    server.clock.advance(LoginLimiter::WindowMs);
    QCOMPARE_EQ(signIn(attacker, u"right1"_s).status, 200);
}

void SignInLimitsTest::addressLimitCountsFailuresOnly()
{
    ManualClock clock;
    LoginLimiter limiter(clock);
    const QString address = u"192.0.2.7"_s;
    qint64 wait = 0;
    // Members signing in behind one shared address never fill its allowance.
    for (int i = 0; i < 3 * LoginLimiter::FreePerAddress; ++i) {
        const auto attempt = limiter.admit(u"member%1"_s.arg(i), address, &wait);
        QVERIFY(attempt);
        limiter.succeeded(*attempt);
    }
    for (int i = 0; i < LoginLimiter::FreePerAddress; ++i)
        QVERIFY(limiter.admit(u"guess%1"_s.arg(i), address, &wait));
    // Failures at other pseudonyms hold the address, even for a pseudonym it never tried.
    QVERIFY(!limiter.admit(u"untried"_s, address, &wait));
    QCOMPARE_EQ(wait, LoginLimiter::FirstDelayMs);
    clock.advance(wait);
    QVERIFY(limiter.admit(u"untried"_s, address, &wait));
    QVERIFY(!limiter.admit(u"untried"_s, address, &wait));
    QCOMPARE_EQ(wait, 2 * LoginLimiter::FirstDelayMs);
    // Another address is not held.
    QVERIFY(limiter.admit(u"untried"_s, u"192.0.2.8"_s, &wait));
}

void SignInLimitsTest::forwardedAddressOnlyFromTheBalancer_data()
{
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<bool>("heldTogether");
    // Behind the balancer every member arrives from its address: without its forwarded
    // address the members would share one allowance; from anyone else the header is a lie.
    QTest::newRow("from the trusted balancer") << u"127.0.0.1"_s << false;
    QTest::newRow("no balancer trusted") << QString() << true;
    QTest::newRow("another balancer trusted") << u"127.0.0.9"_s << true;
}

void SignInLimitsTest::forwardedAddressOnlyFromTheBalancer()
{
    QFETCH(QString, trusted);
    QFETCH(bool, heldTogether);
    ServerFixture server(u"sqlite"_s, {}, [&](ServerConfig &c) { c.trustedProxy = trusted; });
    server.signUp(u"Lucie"_s, u"2"_s, u"right1"_s);
    const auto signIn = [&](const QByteArray &forwarded, const QString &pseudo) {
        return server.postBody(u"loginpseudo"_s, "pseudo=" + pseudo.toUtf8() + "&passe=wrong1",
            { { "Content-Type", "application/x-www-form-urlencoded" },
                { "X-Forwarded-For", forwarded } });
    };
    // One guesser fills his address's allowance; the member's own forged first entry does not
    // choose the address either.
    for (int i = 0; i < LoginLimiter::FreePerAddress; ++i)
        QCOMPARE_EQ(signIn("198.51.100.1", u"guess%1"_s.arg(i)).status, 200);
    QCOMPARE_EQ(signIn("198.51.100.2, 198.51.100.1", u"another"_s).status, 429);
    // Another member behind the same balancer.
    QCOMPARE_EQ(signIn("198.51.100.3", u"Lucie"_s).status, heldTogether ? 429 : 200);
}

void SignInLimitsTest::forwardedEntryIsTheBalancers_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QString>("address");
    const QString balancer = u"127.0.0.2"_s;
    // The balancer adds a line of its own after the member's: his entries come first.
    QTest::newRow("a line of the member's, then the balancer's")
        << balancer << QList<QByteArray> { "198.51.100.9", "203.0.113.5" } << u"203.0.113.5"_s;
    QTest::newRow("entries and spaces over lines")
        << balancer
        << QList<QByteArray> { " 198.51.100.9 ,198.51.100.8", "  10.0.0.1 , 203.0.113.5 " }
        << u"203.0.113.5"_s;
    QTest::newRow("IPv6") << balancer << QList<QByteArray> { "198.51.100.9", "2001:DB8::7" }
                          << u"2001:db8::7"_s;
    QTest::newRow("no address last")
        << balancer << QList<QByteArray> { "203.0.113.5", "unknown" } << balancer;
    QTest::newRow("an empty entry last")
        << balancer << QList<QByteArray> { "203.0.113.5," } << balancer;
    QTest::newRow("no header") << balancer << QList<QByteArray> {} << balancer;
    // Any other peer, even on loopback, is a member who wrote the header himself.
    QTest::newRow("another loopback peer")
        << u"127.0.0.1"_s << QList<QByteArray> { "203.0.113.5" } << u"127.0.0.1"_s;
}

void SignInLimitsTest::forwardedEntryIsTheBalancers()
{
    QFETCH(QString, peer);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QString, address);
    Request::Headers headers { { "Host", "velunor" } };
    for (const QByteArray &line : lines)
        headers.append({ headers.size() % 2 ? "x-forwarded-for" : "X-Forwarded-For", line });
    const Request request(Request::Method::Post, u"/api/loginpseudo"_s, headers, {}, peer);
    QCOMPARE_EQ(Forwarded::memberAddress(request, QHostAddress(u"127.0.0.2"_s)), address);
    // Without a balancer named the header is nobody's.
    QCOMPARE_EQ(Forwarded::memberAddress(request, QHostAddress()), peer);
}

QTEST_GUILESS_MAIN(SignInLimitsTest)
#include "tst_signinlimits.moc"
