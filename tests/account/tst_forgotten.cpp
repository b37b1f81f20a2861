/*
 * Drives the logic of the sign-in, code request and new password screens without their views, over
 * a fake transport. A test sets properties and calls the methods a view would call, answers the
 * pending request by hand through `env->net`, then looks at the screen stack, the open messages
 * and the parameters sent. One screen hands its data to the next through the stack, where top()
 * picks it up. Messages are compared as whole lists, so the alerts of one step are closed before
 * the next.
 */
#include "openalerts.h"
#include "testenv.h"
#include "views/motdepasseoublie.h"
#include "views/nouveaumotdepasse.h"
#include "views/pagelogin.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The logic of the screen on top, which another screen opened, started as its view would.
template <typename S> std::unique_ptr<S> top()
{
    // S has to be the kind now on top of the stack: nothing here checks it, and start() would be
    // given another screen's data.
    auto screen = std::make_unique<S>();
    screen->start(ScreenStack::instance().currentData());
    return screen;
}

} // namespace

/// The forgotten password from the sign-in screen: the code asked, then the new password.
class TestForgotten : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Sign-in above registration, as at start-up, with the pseudonym typed.
    std::unique_ptr<pagelogin> signIn(const QString &pseudo)
    {
        // Gives a depth of 2 once sign-in is open, which the depth checks below count from.
        ScreenStack::instance().open(u"inscription"_s);
        std::unique_ptr<pagelogin> screen(env->open<pagelogin>(u"pagelogin"_s));
        screen->setProperty("pseudo", pseudo);
        return screen;
    }
    // The code screen, reached through the first step.
    std::unique_ptr<nouveaumotdepasse> codeScreen()
    {
        // The sign-in logic is destroyed at the end of this statement; what follows relies only on
        // the data left in the stack.
        signIn(u"Lucie"_s)->motdepasseoublie();
        auto first = top<motdepasseoublie>();
        // Nothing is typed here: the identifier "Lucie" came over from the sign-in screen.
        first->envoyer();
        env->net->reply(u"motdepasseoublie"_s, "{\"ok\":1}");
        return top<nouveaumotdepasse>();
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    // Runs after a failed check too, and after the test's own screens are gone, since they are
    // locals of the test function.
    void cleanup() { env.reset(); }

    void codeIsAskedForTheTypedAccount()
    {
        signIn(u"Lucie"_s)->motdepasseoublie();
        QCOMPARE(ScreenStack::instance().currentKind(), u"motdepasseoublie"_s);
        auto screen = top<motdepasseoublie>();
        QCOMPARE(screen->property("identifiant").toString(), u"Lucie"_s);

        // Blanks alone count as nothing typed: the message comes at once and no request leaves.
        screen->setProperty("identifiant", u"  "_s);
        screen->envoyer();
        QCOMPARE(
            openMessages(), QStringList { u"Indiquez votre pseudo ou votre adresse e-mail"_s });
        QCOMPARE(env->net->count(u"motdepasseoublie"_s), 0);
        TestEnv::closeAlerts();

        // The blanks around the address are dropped before sending, and the code screen later
        // receives the trimmed form too.
        screen->setProperty("identifiant", u" lucie@example.org "_s);
        screen->envoyer();
        QCOMPARE(env->net->param(*env->net->last(u"motdepasseoublie"_s), u"identifiant"_s),
            u"lucie@example.org"_s);
        // A refusal for too many requests leaves the member on this screen with the address kept,
        // so the next envoyer() needs no typing.
        QVERIFY(env->net->fail(u"motdepasseoublie"_s, Failure::refused(429)));
        QCOMPARE(openMessages(),
            QStringList { u"Trop de demandes pour le moment. Patientez quelques minutes avant de "
                          "réessayer. Aucun code n'a été envoyé."_s });
        QCOMPARE(ScreenStack::instance().currentKind(), u"motdepasseoublie"_s);
        TestEnv::closeAlerts();

        screen->envoyer();
        QVERIFY(env->net->reply(u"motdepasseoublie"_s, "{\"ok\":1}"));
        QCOMPARE(ScreenStack::instance().currentKind(), u"nouveaumotdepasse"_s);
        auto next = top<nouveaumotdepasse>();
        QCOMPARE(next->identifiant(), u"lucie@example.org"_s);
    }

    // Each row breaks a single rule and keeps the others, so the message expected can only come
    // from that rule.
    void codeAndPasswordAreCheckedFirst_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nouveau");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString codeRule = u"Le code reçu par e-mail contient six chiffres"_s;
        QTest::newRow("five digits") << "12345"
                                     << "abc1"
                                     << "abc1" << codeRule;
        QTest::newRow("seven digits") << "1234567"
                                      << "abc1"
                                      << "abc1" << codeRule;
        // Six characters long, so a check of the length alone would let it through.
        QTest::newRow("a letter") << "12a456"
                                  << "abc1"
                                  << "abc1" << codeRule;
        // é is a letter in Unicode, so a general test for letters would accept it; only unaccented
        // ones may pass.
        QTest::newRow("accent") << "123456"
                                << "é1"
                                << "é1"
                                << "Votre passe ne doit contenir que des lettres sans accent ou "
                                   "des chiffres ";
        QTest::newRow("empty") << "123456"
                               << ""
                               << ""
                               << "Votre mot de passe est vide";
        // Both entries are acceptable by themselves and differ in one letter, which leaves only
        // the comparison to refuse them.
        QTest::newRow("not the same twice")
            << "123456"
            << "abc1"
            << "abd1"
            << "Les deux saisies du nouveau mot de passe ne sont pas identiques";
    }
    void codeAndPasswordAreCheckedFirst()
    {
        QFETCH(QString, code);
        QFETCH(QString, nouveau);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        auto screen = codeScreen();
        // Forgets the request that codeScreen() made to get here; otherwise the count of 0 below
        // could not hold.
        env->net->clear();
        screen->setProperty("code", code);
        screen->setProperty("nouveau", nouveau);
        screen->setProperty("confirmation", confirmation);
        screen->valider();
        QCOMPARE(openMessages(), QStringList { message });
        QCOMPARE(env->net->sent().size(), 0);
    }

    void newPasswordAnswers()
    {
        auto screen = codeScreen();
        // The blanks must go and the leading zero must stay: "042917" is sent, where a number
        // would give 42917.
        screen->setProperty("code", u" 042917 "_s);
        screen->setProperty("nouveau", u"Neuf22"_s);
        screen->setProperty("confirmation", u"Neuf22"_s);
        // These refusals come as ordinary answers with `ok` at 0, unlike the transport failure
        // tried further down; `erreur` selects the message.
        const QList<std::pair<QByteArray, QString>> refusals {
            { "{\"ok\":0,\"erreur\":\"code\"}",
                u"Ce code est incorrect ou n'est plus valable. Vérifiez-le, ou demandez un "
                "nouveau code."_s },
            { "{\"ok\":0,\"erreur\":\"nouveau\"}",
                u"Le nouveau mot de passe n'est pas accepté\u00a0: lettres sans accent ou chiffres "
                "uniquement."_s },
        };
        // The same screen is used throughout: a refusal leaves it open with the code exactly as
        // typed, blanks included, so valider() can be called again without filling it in.
        for (const auto &[body, message] : refusals) {
            screen->valider();
            QVERIFY(env->net->reply(u"nouveaumotdepasse"_s, body));
            QCOMPARE(openMessages(), QStringList { message });
            QCOMPARE(screen->property("code").toString(), u" 042917 "_s);
            TestEnv::closeAlerts();
        }
        screen->valider();
        // With no answer in time, the change may or may not have been made, so the message must
        // not claim either.
        QVERIFY(env->net->fail(u"nouveaumotdepasse"_s, { Failure::Deadline }));
        QCOMPARE(openMessages(),
            QStringList { u"Le service n'a pas répondu à temps. Votre mot de passe a peut-être "
                          "été changé."_s });
        TestEnv::closeAlerts();
        screen->valider();
        // The whole list is compared, which also shows that the confirmation is not sent: it
        // serves only the check on the screen.
        const auto *sent = env->net->last(u"nouveaumotdepasse"_s);
        QCOMPARE(sent->request.params,
            (Params { { u"identifiant"_s, u"Lucie"_s }, { u"code"_s, u"042917"_s },
                { u"nouveau"_s, u"Neuf22"_s } }));
        QVERIFY(env->net->reply(u"nouveaumotdepasse"_s, "{\"ok\":1}"));
        // Waits, as the return to sign-in may need a turn of the event loop. The depth of 2 then
        // shows that no recovery screen is left above sign-in.
        QTRY_COMPARE(ScreenStack::instance().currentKind(), u"pagelogin"_s);
        QCOMPARE(ScreenStack::instance().depth(), 2);
        QCOMPARE(openMessages(),
            QStringList { u"Votre mot de passe a été changé. Connectez-vous avec le nouveau."_s });
    }

    void anotherCodeGoesBackAStep()
    {
        auto screen = codeScreen();
        screen->nouveaucode();
        QCOMPARE(ScreenStack::instance().currentKind(), u"motdepasseoublie"_s);
        QCOMPARE(ScreenStack::instance().depth(), 3); // above sign-in and registration
        // The identifier survives the way back, so another code can be asked for without typing it
        // again.
        QCOMPARE(top<motdepasseoublie>()->property("identifiant").toString(), u"Lucie"_s);
    }
};

QTEST_MAIN(TestForgotten)
#include "tst_forgotten.moc"
