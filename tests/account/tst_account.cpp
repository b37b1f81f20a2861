/*
 * Drives the account screen against a fake transport and checks what is sent, what the member is
 * told and what the screen keeps. Each test starts from a fresh environment with a token, a pseudo
 * and the account screen on the stack. A test calls an operation, answers its question if there is
 * one, then makes the transport reply or fail and reads the open alerts. Alerts are shared through
 * AlertHost, so a test with several rounds must close them between rounds, or the next comparison
 * sees the old ones too.
 */
#include "app/ops/account.h"
#include "openalerts.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/compte.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The one open question, answered.
void answer(bool yes)
{
    // Exactly one alert may be open, and okBool must be false, which marks a question and not a
    // plain notice. A failed check returns from this helper alone: the test is marked as failed,
    // but its caller goes on.
    const QList<Alert *> open = AlertHost::instance().alerts();
    QCOMPARE(open.size(), 1);
    QVERIFY(!open.first()->okBool());
    yes ? open.first()->pressYes() : open.first()->pressNo();
}

} // namespace

/// The account screen's operations over the fake transport, for a signed-in member Lucie.
class TestAccount : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after env so that it is destroyed first, the same order cleanup follows.
    std::unique_ptr<compte> screen;

    void setEntries(const QString &ancien, const QString &nouveau, const QString &confirmation)
    {
        screen->setProperty("ancien", ancien);
        screen->setProperty("nouveau", nouveau);
        screen->setProperty("confirmation", confirmation);
    }
    // The session ended: back on sign-in above registration, the token gone, with that notice.
    void checkSignedOut(const QString &notice)
    {
        // Waits, because the return to sign-in need not be finished when the reply is delivered. A
        // depth of 2 then rules out a menu or account screen left underneath.
        QTRY_COMPARE(ScreenStack::instance().currentKind(), u"pagelogin"_s);
        QCOMPARE(ScreenStack::instance().depth(), 2);
        QVERIFY(env->net->token().isEmpty());
        QVERIFY(sessionpseudo::instance().pseudo().isEmpty());
        QCOMPARE(openMessages(), QStringList { notice });
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Token and pseudo are set before the screen opens, so it is built for a member already
        // signed in. They are also what checkSignedOut expects to find emptied.
        env->net->setToken("t1");
        sessionpseudo::instance().setPseudo(u"Lucie"_s);
        ScreenStack::instance().open(u"menu"_s);
        screen.reset(env->open<compte>(u"compte"_s));
        // Without this the tests that expect nothing to have been sent would count that read.
        env->net->clear(); // the blocked members' first read
    }
    void cleanup()
    {
        // The screen goes while the environment it was opened in still exists.
        screen.reset();
        env.reset();
    }

    void passwordChecksComeBeforeTheServer_data()
    {
        // Each row breaks one rule and meets the others, so its message can come from one check
        // alone. In the last row, for example, "abc1" and "abc2" are both acceptable passwords and
        // only their difference is wrong.
        QTest::addColumn<QString>("ancien");
        QTest::addColumn<QString>("nouveau");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::newRow("no current") << ""
                                    << "abc1"
                                    << "abc1"
                                    << "Indiquez votre mot de passe actuel";
        QTest::newRow("accent") << "old"
                                << "été1"
                                << "été1"
                                << "Votre passe ne doit contenir que des lettres sans accent ou "
                                   "des chiffres ";
        QTest::newRow("space") << "old"
                               << "ab c"
                               << "ab c"
                               << "Votre passe ne doit contenir que des lettres sans accent ou "
                                  "des chiffres ";
        QTest::newRow("empty new") << "old"
                                   << ""
                                   << ""
                                   << "Votre mot de passe est vide";
        QTest::newRow("not the same twice")
            << "old"
            << "abc1"
            << "abc2"
            << "Les deux saisies du nouveau mot de passe ne sont pas identiques";
    }
    void passwordChecksComeBeforeTheServer()
    {
        QFETCH(QString, ancien);
        QFETCH(QString, nouveau);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        setEntries(ancien, nouveau, confirmation);
        screen->changermotdepasse();
        // One message and no request: the first check that fails ends the operation.
        QCOMPARE(openMessages(), QStringList { message });
        QCOMPARE(env->net->sent().size(), 0);
    }

    void passwordAnswersTellTheMember_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the request fails with status
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept"); // the entries stay as typed
        QTest::newRow("done") << "{\"ok\":1}"_ba << 0
                              << "Votre mot de passe a été changé. Vos autres appareils ont été "
                                 "déconnectés."
                              << false;
        QTest::newRow("wrong current") << "{\"ok\":0,\"erreur\":\"ancien\"}"_ba << 0
                                       << "Votre mot de passe actuel est incorrect." << true;
        QTest::newRow("new refused")
            << "{\"ok\":0,\"erreur\":\"nouveau\"}"_ba << 0
            << "Le nouveau mot de passe n'est pas accepté\u00a0: lettres sans accent ou chiffres "
               "uniquement."
            << true;
        // A reason the screen does not know gets the general message and is not taken for success,
        // so the entries stay.
        QTest::newRow("odd answer") << "{\"ok\":0,\"erreur\":\"autre\"}"_ba << 0
                                    << "Le service a répondu de façon inattendue. Réessayez plus "
                                       "tard."
                                    << true;
        // For a failed request the general text for the status is followed by what it means for
        // the member: the password is unchanged.
        QTest::newRow("limited") << QByteArray() << 429
                                 << "Trop de demandes pour le moment. Patientez quelques minutes "
                                    "avant de réessayer. Votre mot de passe n'a pas été changé."
                                 << true;
        QTest::newRow("server failing") << QByteArray() << 500
                                        << "Le service a rencontré un problème. Réessayez plus "
                                           "tard. Votre mot de passe n'a pas été changé."
                                        << true;
    }
    void passwordAnswersTellTheMember()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, kept);
        setEntries(u"vieux1"_s, u"Neuf22"_s, u"Neuf22"_s);
        screen->changermotdepasse();
        const auto *sent = env->net->last(u"changermotdepasse"_s);
        // The pointer is used just below, so a request that was not sent has to stop the test
        // here.
        QVERIFY(sent);
        // The confirmation is compared on the screen and does not travel: the request carries the
        // current and the new password, nothing else.
        QCOMPARE(sent->request.params,
            (Params { { u"ancien"_s, u"vieux1"_s }, { u"nouveau"_s, u"Neuf22"_s } }));
        QVERIFY(screen->isBusy());
        screen->changermotdepasse(); // a second press while waiting sends nothing
        QCOMPARE(env->net->count(u"changermotdepasse"_s), 1);
        // The row's body picks the path. "limited" has none, so the request fails as refused with
        // 429; "wrong current" has one, so it arrives as a normal answer that says no.
        QVERIFY(body.isEmpty() ? env->net->fail(u"changermotdepasse"_s, Failure::refused(status))
                               : env->net->reply(u"changermotdepasse"_s, body));
        QVERIFY(!screen->isBusy());
        QCOMPARE(openMessages(), QStringList { message });
        // After a success both password entries are emptied; after any of the other rows they
        // stay, so the member can correct one without typing all again. For "wrong current" that
        // leaves "Neuf22" and "vieux1". An empty property equals the null QString() here.
        QCOMPARE(screen->property("nouveau").toString(), kept ? u"Neuf22"_s : QString());
        QCOMPARE(screen->property("ancien").toString(), kept ? u"vieux1"_s : QString());
    }

    // No answer in time: the server may still have done it, and the member is not told otherwise.
    void writesWithoutAnAnswerMayHaveHappened_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("password") << "changermotdepasse"
                                  << "Le service n'a pas répondu à temps. Votre mot de passe a "
                                     "peut-être été changé.";
        QTest::newRow("devices") << "deconnexionpartout"
                                 << "Le service n'a pas répondu à temps. Vos appareils ont "
                                    "peut-être été déconnectés.";
        QTest::newRow("deletion") << "supprimercompte"
                                  << "Le service n'a pas répondu à temps. Votre compte a "
                                     "peut-être été supprimé.";
    }
    void writesWithoutAnAnswerMayHaveHappened()
    {
        // The same string names the screen's method and the request it sends, so one column serves
        // both invokeMethod and fail.
        QFETCH(QString, operation);
        QFETCH(QString, message);
        setEntries(u"vieux1"_s, u"Neuf22"_s, u"Neuf22"_s);
        // Filled in for the deletion row, which would otherwise stop at the missing password and
        // send nothing.
        screen->setProperty("passeSuppression", u"vieux1"_s);
        QMetaObject::invokeMethod(screen.get(), operation.toLatin1());
        // Signing out and deleting ask first, while changing the password sends at once and leaves
        // no question to answer.
        if (!AlertHost::instance().alerts().isEmpty())
            answer(true);
        // A deadline leaves the outcome open, unlike the refusals above, so each message says
        // "peut-être" and does not claim that nothing changed.
        QVERIFY(env->net->fail(operation, { Failure::Deadline }));
        QCOMPARE(openMessages(), QStringList { message });
    }

    void signingOutEverywhereAsksFirst()
    {
        screen->deconnexionpartout();
        // No sends nothing. It must also close the question, since the next call to answer accepts
        // a single open alert.
        answer(false);
        QCOMPARE(env->net->sent().size(), 0);

        screen->deconnexionpartout();
        answer(true);
        // Here the service was not reached, so the message can say that the devices stay
        // connected, and the token must survive. Dropping it before a confirmed answer would sign
        // the member out of this device for nothing.
        QVERIFY(env->net->fail(u"deconnexionpartout"_s, { Failure::Unreachable }));
        QCOMPARE(openMessages(),
            QStringList { u"Le service ne répond pas. Vérifiez votre connexion et réessayez. Vos "
                          "appareils restent connectés."_s });
        QCOMPARE(env->net->token(), "t1"_ba);
        // The failure notice would otherwise be a second alert beside the next question, and
        // answer would fail.
        TestEnv::closeAlerts();

        screen->deconnexionpartout();
        answer(true);
        QVERIFY(env->net->reply(u"deconnexionpartout"_s, "{\"ok\":1}"));
        checkSignedOut(u"Vous avez été déconnecté de tous vos appareils."_s);
    }

    void exportStreamsToTheChosenFile()
    {
        // The screen only asks for a destination by signal; the request starts once
        // enregistrerdonnees brings the choice back.
        QSignalSpy asked(screen.get(), &compte::destinationDemandee);
        screen->exportdonnees();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(env->net->sent().size(), 0); // nothing before a file is chosen

        // The choice arrives as a URL and is turned into a local path: the scheme goes and %C3%A9
        // is decoded as UTF-8 to é, which gives "/tmp/mes données.zip".
        screen->enregistrerdonnees(u"file:///tmp/mes donn%C3%A9es.zip"_s);
        const auto *sent = env->net->last(u"exportdonnees"_s);
        QVERIFY(sent);
        QCOMPARE(sent->request.saveTo, u"/tmp/mes données.zip"_s);
        // The request carries its own size limit, so an oversized answer can be cut off during the
        // transfer.
        QCOMPARE(sent->request.maxBytes, ops::MaxExportBytes);
        QVERIFY(sent->request.params.isEmpty());
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->property("travail").toString().isEmpty());
        screen->exportdonnees(); // no second dialog while it works
        QCOMPARE(asked.size(), 1);
        // The data belongs in the file named by saveTo, so the success itself has an empty body.
        QVERIFY(env->net->reply(u"exportdonnees"_s, {}));
        QCOMPARE(openMessages(),
            QStringList { u"Vos données ont été enregistrées dans /tmp/mes données.zip"_s });
    }

    void exportStartsInAFolderThatExists()
    {
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // On Linux the user's folder settings are looked up under this directory when it is set.
        // Unset, the lookup falls under the temporary HOME, which has no such settings, and the
        // download folder becomes Downloads in that home.
        qunsetenv("XDG_CONFIG_HOME");
        const QUrl withoutDownloads = screen->dossierExport();
        QDir(home.path()).mkdir(u"Downloads"_s);
        const QUrl withDownloads = screen->dossierExport();
        // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and the
        // later tests would run with a HOME that no longer exists.
        qputenv("HOME", realHome);
        // A download folder that is not there gives way to the home folder itself; once created,
        // it is the one offered.
        QCOMPARE(withoutDownloads, QUrl::fromLocalFile(home.path()));
        QCOMPARE(withDownloads, QUrl::fromLocalFile(home.filePath(u"Downloads"_s)));
        QCOMPARE(screen->nomExport(), u"velunor-donnees.zip"_s);
    }

    void exportFailuresSayWhy_data()
    {
        // The kind travels as an int, which test columns take without registration, and is cast
        // back when the failure is built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The same 429 has a text of its own here, since for an export it means the hourly limit
        // and not a few minutes' patience.
        QTest::newRow("asked within the hour")
            << int(Failure::Refused) << 429
            << "Vous avez déjà demandé vos données il y a peu. Réessayez dans une heure.";
        QTest::newRow("file not writable")
            << int(Failure::Unsaved) << 0
            << "Le fichier n'a pas pu être enregistré à cet endroit. Choisissez un autre "
               "emplacement.";
        // For an export this kind of failure is told as data over the size limit.
        QTest::newRow("too large") << int(Failure::Malformed) << 0
                                   << "Vos données dépassent la taille que l'application peut "
                                      "enregistrer.";
        QTest::newRow("no answer") << int(Failure::Deadline) << 0
                                   << "Le service ne répond pas. Vérifiez votre connexion et "
                                      "réessayez. Vos données n'ont pas été enregistrées.";
    }
    void exportFailuresSayWhy()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        // A plain path is accepted as well as the file URL used above.
        screen->enregistrerdonnees(u"/tmp/x.zip"_s);
        QVERIFY(env->net->fail(u"exportdonnees"_s, { Failure::Kind(kind), status }));
        QCOMPARE(openMessages(), QStringList { message });
        QVERIFY(!screen->isBusy());
    }

    void deletionAsksThePasswordAndAQuestion()
    {
        // With no password typed there is a notice and no question, and nothing is sent.
        screen->supprimercompte();
        QCOMPARE(openMessages(),
            QStringList { u"Indiquez votre mot de passe pour confirmer la suppression"_s });
        TestEnv::closeAlerts();
        screen->setProperty("passeSuppression", u"secret9"_s);
        screen->supprimercompte();
        answer(false);
        // Covers both rounds so far: the missing password and the question answered with No.
        QCOMPARE(env->net->sent().size(), 0);

        // A wrong password, then the server failing: the account and the entry stay.
        screen->supprimercompte();
        answer(true);
        QCOMPARE(env->net->param(*env->net->last(u"supprimercompte"_s), u"passe"_s), u"secret9"_s);
        QVERIFY(env->net->reply(u"supprimercompte"_s, "{\"ok\":0,\"erreur\":\"passe\"}"));
        QCOMPARE(openMessages(),
            QStringList { u"Mot de passe incorrect. Votre compte n'a pas été supprimé."_s });
        TestEnv::closeAlerts();
        // The password is not typed again: the refusal left the entry in place, and a cleared one
        // would bring back the notice from the start of this test instead of a question.
        screen->supprimercompte();
        answer(true);
        QVERIFY(env->net->fail(u"supprimercompte"_s, Failure::refused(503)));
        QCOMPARE(openMessages(),
            QStringList { u"Le service a rencontré un problème. Réessayez plus tard. Votre compte "
                          "n'a pas été supprimé."_s });
        // Neither failure may move the member off the account screen or empty the entry; only the
        // confirmed deletion below does the signing out.
        QCOMPARE(ScreenStack::instance().currentKind(), u"compte"_s);
        QCOMPARE(screen->property("passeSuppression").toString(), u"secret9"_s);
        TestEnv::closeAlerts();

        screen->supprimercompte();
        answer(true);
        QVERIFY(env->net->reply(u"supprimercompte"_s, "{\"ok\":1}"));
        checkSignedOut(u"Votre compte a été supprimé. Au revoir\u00a0!"_s);
    }
};

QTEST_MAIN(TestAccount)
#include "tst_account.moc"
