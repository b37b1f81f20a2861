/*
 * Checks the sign-in form: what validation() sends as loginpseudo, and how each kind of answer
 * moves the form, the session, the token and the screen stack. A test opens the screen, presses
 * validation(), then answers through env.net, so the effects can be checked straight after the
 * call. A refusal or an attempt limit changes the form's state and notice, a full member record
 * opens login, and anything else leaves the form as it was. The session is a singleton shared by
 * all tests.
 */
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/pagelogin.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPagelogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before each test function and each data row, so a pseudo stored by one
    // success row cannot leak into the next, where an empty one is expected.
    void init() { sessionpseudo::instance().clear(); }

    void emptyEntriesAreSentAllTheSame()
    {
        TestEnv env;
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        QCOMPARE(screen->titre(), u"Velunor"_s); // the site name setting
        QCOMPARE(screen->state(), u"vgrouplogin"_s);
        screen->validation();
        const auto *sent = env.net->last(u"loginpseudo"_s);
        QVERIFY(sent);
        // A list rather than a map, so the comparison also fixes the order: pseudo, then passe.
        const QList<QPair<QString, QString>> expected { { u"pseudo"_s, QString() },
            { u"passe"_s, QString() } };
        QCOMPARE(sent->request.params, expected);
        QCOMPARE(env.clock->activeTimers(), 0); // no heartbeat before sign-in
    }

    void refusal_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("valider 0 as number") << R"({"valider":0})"_ba;
        QTest::newRow("valider 0 as text") << R"({"valider":"0"})"_ba;
    }
    void refusal()
    {
        QFETCH(QByteArray, result);
        TestEnv env;
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        screen->setProperty("pseudo", u"Lucie"_s);
        screen->setProperty("passe", u"faux"_s);
        screen->validation();
        screen->validation(); // a second press before the answer sends again
        QCOMPARE(env.net->count(u"loginpseudo"_s), 2);
        // The fake answers the newest pending request first: this reply goes to the second press,
        // and the one below to the first.
        QVERIFY(env.net->reply(u"loginpseudo"_s, result));
        QCOMPARE(screen->state(), u"vgrouppseudoinvalid"_s);
        QVERIFY(env.net->reply(u"loginpseudo"_s, result)); // a second refusal leaves it there
        QCOMPARE(screen->state(), u"vgrouppseudoinvalid"_s);
        QCOMPARE(screen->property("pseudo").toString(), u"Lucie"_s); // entries kept
        QCOMPARE(ScreenStack::instance().currentKind(), u"pagelogin"_s);
        QVERIFY(AlertHost::instance().alerts().isEmpty()); // no pop-up for a refusal
        // Holds only once both presses have been answered.
        QVERIFY(!screen->isBusy());
    }

    // Only the sign-in limit speaks: any other failure leaves the form as it was.
    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("too many attempts") << int(Failure::Refused) << 429 << true;
        QTest::newRow("storage fault") << int(Failure::Refused) << 500 << false;
        QTest::newRow("deadline") << int(Failure::Deadline) << 0 << false;
        QTest::newRow("unreachable") << int(Failure::Unreachable) << 0 << false;
    }
    void failures()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, refused);
        TestEnv env;
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        screen->validation();
        QVERIFY(screen->isBusy());
        // The kind travels through the data table as an int and is cast back here. Refused alone
        // does not decide the outcome: with status 429 the form shows the notice, with 500 it
        // stays at vgrouplogin.
        QVERIFY(env.net->fail(u"loginpseudo"_s, { Failure::Kind(kind), status }));
        QVERIFY(!screen->isBusy());
        QCOMPARE(screen->state(), refused ? u"vgrouppseudoinvalid"_s : u"vgrouplogin"_s);
        if (refused)
            QVERIFY(screen->avis().contains(u"Patientez"_s));
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        // A wrong password after the wait shows the usual notice again.
        screen->validation();
        // In the 429 row the notice already reads "Patientez", so finding "incorrect" now shows
        // that the text is replaced and not kept from the first failure.
        QVERIFY(env.net->reply(u"loginpseudo"_s, R"({"valider":0})"));
        QVERIFY(screen->avis().contains(u"incorrect"_s));
    }

    void success_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("member record and token")
            << R"({"pseudo":"Lucie","indice":"17","mail":"l@x.fr","token":"9f1c"})"_ba << true;
        QTest::newRow("valider other than 0")
            << R"({"valider":1,"pseudo":"Lucie","indice":"17","mail":"l@x.fr","token":"9f1c"})"_ba
            << true;
        // Neither this body nor the empty object carries a valider of 0, so they are not refusals;
        // but they hold no member either, so they must not sign anyone in.
        QTest::newRow("not a JSON object") << "oops"_ba << false;
        QTest::newRow("empty object") << "{}"_ba << false;
    }
    void success()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, signedIn);
        TestEnv env;
        // Set before signing in, to show that storing the member's fields leaves this one alone.
        sessionpseudo::instance().setMessageprecedent(u"avant"_s);
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        screen->validation();
        QVERIFY(env.net->reply(u"loginpseudo"_s, result));
        QCOMPARE(ScreenStack::instance().currentKind(), signedIn ? u"login"_s : u"pagelogin"_s);
        QCOMPARE(ScreenStack::instance().currentData(), Record());
        QCOMPARE(sessionpseudo::instance().pseudo(), signedIn ? u"Lucie"_s : QString());
        QCOMPARE(sessionpseudo::instance().mail(), signedIn ? u"l@x.fr"_s : QString());
        QCOMPARE(sessionpseudo::instance().messageprecedent(), u"avant"_s);
        // The token must reach the transport as well as the answer being read, since later
        // requests are sent through it.
        QCOMPARE(env.net->token(), signedIn ? "9f1c"_ba : QByteArray());
        QCOMPARE(screen->state(), u"vgrouplogin"_s);
    }

    void failureShowsNothingAndEndsTheBusyState()
    {
        TestEnv env;
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        screen->validation();
        QVERIFY(screen->isBusy());
        QVERIFY(env.net->fail(u"loginpseudo"_s));
        QVERIFY(!screen->isBusy());
        QCOMPARE(screen->state(), u"vgrouplogin"_s);
        QVERIFY(AlertHost::instance().alerts().isEmpty());
    }

    void registrationButtonOpensInscription()
    {
        TestEnv env;
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        screen->pagedelog();
        QCOMPARE(ScreenStack::instance().currentKind(), u"inscription"_s);
        // The form stays on the stack beneath inscription, so the count is two and not one.
        QCOMPARE(ScreenStack::instance().depth(), 2);
    }
};

QTEST_MAIN(TestPagelogin)
#include "tst_pagelogin.moc"
