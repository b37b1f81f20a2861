// The member's own account: a new password signs out his other sessions, signing out everywhere
// revokes every token on every process, and wrong passwords count against the sign-in limits.
#include "pgcluster.h"
#include "redisinstance.h"
#include "serverfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each test builds its own fixture, so accounts and failed attempts do not carry over from one to
// the next. The single-server cases run on both engines; the two-server case needs PostgreSQL and
// Redis and is skipped without them.
class AccountCareTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newPasswordKeepsOnlyThisSession_data() { ServerFixture::addEngineRows(); }
    void newPasswordKeepsOnlyThisSession();
    void wrongPasswordCountsAgainstSignIn_data();
    void wrongPasswordCountsAgainstSignIn();
    void signOutEverywhereRevokesEveryToken_data() { ServerFixture::addEngineRows(); }
    void signOutEverywhereRevokesEveryToken();
    void signOutEverywhereReachesTheOtherProcess();
};

namespace {

// Returns an empty string when the sign-in is refused, which the tests use to show that a password
// no longer works.
QString signIn(ServerFixture &server, const QString &pseudo, const QString &password)
{
    return server.post(u"loginpseudo"_s, { { u"pseudo"_s, pseudo }, { u"passe"_s, password } })
        .object()
        .value(u"token"_s)
        .toString();
}

/// Whether the token is still accepted.
bool accepted(ServerFixture &server, const QString &token)
{
    return server.post(u"bloques"_s, {}, token).status == 200;
}

} // namespace

void AccountCareTest::newPasswordKeepsOnlyThisSession()
{
    VELUNOR_FIXTURE(server);
    const QString current = server.signUp(u"Anna"_s, u"2"_s);
    const QString other = signIn(server, u"Anna"_s, u"secret1"_s);
    QVERIFY(accepted(server, other));
    // Every change is sent with the token from the sign-up, so that session is the one expected to
    // survive; the token from signIn() plays the other device.
    const auto change = [&](const QString &ancien, const QString &nouveau) {
        return server
            .post(u"changermotdepasse"_s, { { u"ancien"_s, ancien }, { u"nouveau"_s, nouveau } },
                current)
            .object();
    };
    // The erreur value names the field at fault: the current password or the new one.
    const QJsonObject refusedOld { { u"ok"_s, 0 }, { u"erreur"_s, u"ancien"_s } };
    const QJsonObject refusedNew { { u"ok"_s, 0 }, { u"erreur"_s, u"nouveau"_s } };
    QCOMPARE_EQ(change(u"faux1"_s, u"neuf22"_s), refusedOld);
    QCOMPARE_EQ(change(u"secret1"_s, u"pas bon!"_s), refusedNew);
    QCOMPARE_EQ(change(u"secret1"_s, QString()), refusedNew);
    QVERIFY(accepted(server, other)); // nothing changed yet
    // The same new password was refused above with a wrong current one, so that refusal came from
    // the current password alone.
    QCOMPARE_EQ(change(u"secret1"_s, u"neuf22"_s), QJsonObject({ { u"ok"_s, 1 } }));
    QVERIFY(accepted(server, current));
    QVERIFY(!accepted(server, other));
    QVERIFY(signIn(server, u"Anna"_s, u"secret1"_s).isEmpty());
    QVERIFY(!signIn(server, u"Anna"_s, u"neuf22"_s).isEmpty());
}

void AccountCareTest::wrongPasswordCountsAgainstSignIn_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    for (const QString &engine : { u"sqlite"_s, u"postgres"_s }) {
        // The field column does double duty: it is the form field that carries the wrong password
        // and the erreur value expected back. Two engines and two paths make four rows.
        QTest::addRow("%s changermotdepasse", qPrintable(engine))
            << engine << u"changermotdepasse"_s << u"ancien"_s;
        QTest::addRow("%s supprimercompte", qPrintable(engine))
            << engine << u"supprimercompte"_s << u"passe"_s;
    }
}

void AccountCareTest::wrongPasswordCountsAgainstSignIn()
{
    VELUNOR_FIXTURE(server);
    QFETCH(QString, path);
    QFETCH(QString, field);
    const QString token = server.signUp(u"Anna"_s, u"2"_s);
    const Fields wrong { { field, u"faux1"_s }, { u"nouveau"_s, u"neuf22"_s } };
    // Ten wrong passwords, i from 0 to 9, are still answered with an ordinary refusal; the
    // eleventh try is the first to be held back.
    for (int i = 0; i < 10; ++i) {
        QCOMPARE_EQ(server.post(path, wrong, token).object().value(u"erreur"_s).toString(), field);
    }
    // Past the free attempts the pseudonym waits, whether the next try is a sign-in or another
    // try of the current password.
    const HttpReply signInReply = server.post(
        u"loginpseudo"_s, { { u"pseudo"_s, u"Anna"_s }, { u"passe"_s, u"secret1"_s } });
    // The password is right this time, so the 429 comes from the limit and not from the check of
    // the password.
    QCOMPARE_EQ(signInReply.status, 429);
    // A missing Retry-After header converts to 0, so this also proves that the header is there.
    QVERIFY(signInReply.retryAfter.toInt() >= 1);
    const HttpReply again = server.post(path, wrong, token);
    // A valid token gives no way past the limit: this request is signed in and still has to wait.
    QCOMPARE_EQ(again.status, 429);
    QVERIFY(again.retryAfter.toInt() >= 1);
}

void AccountCareTest::signOutEverywhereRevokesEveryToken()
{
    VELUNOR_FIXTURE(server);
    const QString first = server.signUp(u"Anna"_s, u"2"_s);
    const QString second = signIn(server, u"Anna"_s, u"secret1"_s);
    const QString bob = server.signUp(u"Bob"_s);
    QVERIFY(accepted(server, second));
    QCOMPARE_EQ(
        server.post(u"deconnexionpartout"_s, {}, first).object(), QJsonObject({ { u"ok"_s, 1 } }));
    // The token that made the request is revoked along with the others.
    QVERIFY(!accepted(server, first));
    QVERIFY(!accepted(server, second));
    // Bob is the control: his session must not be touched by Anna's request.
    QVERIFY(accepted(server, bob));
    QVERIFY(!signIn(server, u"Anna"_s, u"secret1"_s).isEmpty());
}

void AccountCareTest::signOutEverywhereReachesTheOtherProcess()
{
    if (!RedisInstance::wanted())
        QSKIP("processes hear of revocations at once through Redis only");
    if (!PgCluster::available())
        QSKIP("PostgreSQL server binaries are not installed");
    ServerFixture one(u"postgres"_s);
    QVERIFY2(one.error().isEmpty(), qPrintable(one.error()));
    // Joining the first fixture's database also gives this one the same Redis prefix, so both
    // servers use the same keys.
    ServerFixture two(u"postgres"_s, one.config().pgConnInfo);
    QVERIFY2(two.error().isEmpty(), qPrintable(two.error()));
    const QString here = one.signUp(u"Anna"_s, u"2"_s);
    const QString there = signIn(two, u"Anna"_s, u"secret1"_s);
    QVERIFY(accepted(two, there)); // now in the other process's token cache
    QCOMPARE_EQ(one.post(u"deconnexionpartout"_s, {}, here).status, 200);
    // The news reaches the second server asynchronously, so the check is repeated for up to a
    // second instead of being made once.
    QTRY_VERIFY_WITH_TIMEOUT(!accepted(two, there), 1000);
    // This token was never used on the second server before, so the check covers a token it first
    // sees after the revocation.
    QVERIFY(!accepted(two, here));
}

QTEST_GUILESS_MAIN(AccountCareTest)
#include "tst_accountcare.moc"
