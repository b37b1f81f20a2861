/*
 * Drives blocking, reporting and what follows from them against a fake network and clock, with no
 * server. A test opens a screen or a message row, calls its method, then checks the recorded
 * requests and the open alerts, and where the answer matters it supplies the reply or failure by
 * hand. Several tests destroy the screen before answering, to show that the notice does not depend
 * on it. The session, the screen stack and the alert host are single instances shared by the
 * tests, while the environment is built anew for each data row.
 */
#include "Events/customevent.h"
#include "IR/listemessage.h"
#include "openalerts.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/compte.h"
#include "views/contactbalinscrits.h"
#include "views/liremessagebal.h"
#include "views/messagedirectlive.h"
#include "views/pagelogin.h"
#include "views/textarea.h"
#include "views/textarearepondremessagedirectlive.h"
#include "views/voirprofil.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Plain enumerators, cast to int in the data tables, where the column type must match the one that
// QFETCH names.
enum Place { Profile, LiveRow, Mail };

// The crush and the sending tests compare with this one text, so both paths must tell the member
// the same thing.
QString blockedByMe()
{
    return u"Vous avez bloqué ce membre. Débloquez-le d'abord."_s;
}

} // namespace

/// The three places that offer the two actions for a member named Paul.
class TestSafetyActions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after the environment and so destroyed before it, the same order that cleanup
    // follows.
    std::unique_ptr<QObject> place;

    // Builds the chosen place for Paul and returns it as a plain QObject, since the tests reach
    // its methods by name. The fixture keeps ownership: the pointer is valid until the place is
    // reset or another one is opened.
    QObject *openPlace(Place which)
    {
        switch (which) {
        case Profile:
            place.reset(env->open<voirprofil>(u"voirprofil"_s, { { u"pseudo"_s, u"Paul"_s } }));
            break;
        case Mail:
            place.reset(env->open<liremessagebal>(
                u"liremessagebal"_s, { { u"pseudo"_s, u"Paul"_s }, { u"indice"_s, u"31"_s } }));
            break;
        // A row is not a screen of the stack, so it is created directly and filled with the record
        // that a list would give it.
        case LiveRow: {
            auto *row = new listemessage;
            row->setRow({ { u"auteur"_s, u"Paul"_s }, { u"message"_s, u"Bonjour"_s },
                { u"photo"_s, u"http://h/p.jpg"_s }, { u"indice"_s, u"10"_s } });
            place.reset(row);
            break;
        }
        }
        // With the log emptied here, the tests can compare the whole list of requests with what
        // the action alone sent.
        env->net->clear(); // the screens' first reads
        return place.get();
    }

    static void places()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("profile") << int(Profile);
        QTest::newRow("live message row") << int(LiveRow);
        QTest::newRow("mail reading") << int(Mail);
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    // Runs after each data row, even a failed one, so an early return from a check leaves no place
    // behind. The place goes before the environment it was opened in.
    void cleanup()
    {
        place.reset();
        env.reset();
    }

    void blockAsksFirstAndSendsOnlyOnYes_data() { places(); }
    void blockAsksFirstAndSendsOnlyOnYes()
    {
        QFETCH(int, which);
        QObject *logic = openPlace(Place(which));
        // Null for the profile and the mail screen, in which case no spy is made and the event
        // check at the end is skipped.
        auto *row = qobject_cast<listemessage *>(logic);
        std::optional<QSignalSpy> handed;
        if (row)
            handed.emplace(row, &listemessage::handUp);

        // "non" and the window's own close both leave the member unblocked.
        for (const bool viaNo : { true, false }) {
            // The three classes are called through the method's name. The call returns false if a
            // class lacks such a method, so a renamed one fails here at run time, not when
            // compiling.
            QVERIFY(QMetaObject::invokeMethod(logic, "bloquer"));
            // Exactly one alert also proves, on the second round and on the third call below, that
            // the former question has closed.
            QCOMPARE(AlertHost::instance().alerts().size(), 1);
            Alert *question = AlertHost::instance().alerts().constFirst();
            QCOMPARE(question->message(),
                u"Voulez-vous vraiment bloquer Paul ? Vous ne vous verrez plus et ne pourrez plus "
                "vous écrire."_s);
            QCOMPARE(question->titre(), u"Attention"_s);
            QCOMPARE(question->width(), 200);
            QVERIFY(!question->okBool()); // a yes/no question
            viaNo ? question->pressNo() : question->titleWindowClosed();
            QVERIFY(openMessages().isEmpty());
        }
        // Checked after both refusals: neither way of closing the question may have sent anything.
        QCOMPARE(env->net->count(u"bloquer"_s), 0);

        QVERIFY(QMetaObject::invokeMethod(logic, "bloquer"));
        AlertHost::instance().alerts().constFirst()->pressYes();
        QCOMPARE(env->net->names(), QStringList { u"bloquer"_s });
        const auto *sent = env->net->last(u"bloquer"_s);
        // The whole parameter list is compared, so an extra parameter would fail as surely as a
        // wrong name.
        QCOMPARE(
            sent->request.params, (QList<QPair<QString, QString>> { { u"pseudo"_s, u"Paul"_s } }));
        // The test has given no reply to the request at this point, so the confirmation follows
        // the yes itself. A report, by contrast, is confirmed only by its answer.
        QCOMPARE(openMessages(), QStringList { u"Paul est bloqué."_s });
        // Only the row hands up an event: its list is reloaded without the author's rows.
        if (handed) {
            QCOMPARE(handed->size(), 1);
            QCOMPARE(handed->at(0).at(0).toMap().value(u"type"_s).toString(),
                CustomEvent::CLICK_BLOQUER);
        }
    }

    // Crosses the three places with seven reason numbers, which makes 21 rows. The numbers 0 to 4
    // each map to a code, while -1 and 5 lie just outside the range on either side and must send
    // nothing.
    void reportSendsTheReasonCodeAndText_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("motif");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("code"); // empty: nothing is sent
        // Used for reason 2 alone: 2500 characters must be cut to 2000, while the short text of
        // the other rows passes whole, its "&" and "+" unchanged.
        const QString longText(2500, u'x');
        const QList<QPair<int, QString>> codes { { 0, u"harcelement"_s }, { 1, u"fauxprofil"_s },
            { 2, u"contenuchoquant"_s }, { 3, u"mineur"_s }, { 4, u"autre"_s }, { -1, {} },
            { 5, {} } };
        for (const int which : { int(Profile), int(LiveRow), int(Mail) })
            for (const auto &[motif, code] : codes)
                QTest::addRow("place %d motif %d", which, motif)
                    << which << motif << (motif == 2 ? longText : u"Il insiste & + encore"_s)
                    << code;
    }
    void reportSendsTheReasonCodeAndText()
    {
        QFETCH(int, which);
        QFETCH(int, motif);
        QFETCH(QString, texte);
        QFETCH(QString, code);
        QObject *logic = openPlace(Place(which));
        QVERIFY(
            QMetaObject::invokeMethod(logic, "signaler", Q_ARG(int, motif), Q_ARG(QString, texte)));
        // A number out of range is dropped silently: no request goes out and no message opens.
        if (code.isEmpty()) {
            QCOMPARE(env->net->names(), QStringList());
            QVERIFY(openMessages().isEmpty());
            return;
        }
        QCOMPARE(env->net->names(), QStringList { u"signaler"_s });
        const auto *sent = env->net->last(u"signaler"_s);
        QCOMPARE(env->net->param(*sent, u"pseudo"_s), u"Paul"_s);
        QCOMPARE(env->net->param(*sent, u"motif"_s), code);
        QCOMPARE(env->net->param(*sent, u"commentaire"_s), texte.left(2000)); // the server's limit
        QVERIFY(openMessages().isEmpty()); // told only once the server has answered
        QVERIFY(env->net->reply(u"signaler"_s, R"({"signale":1})"));
        QCOMPARE(openMessages(), QStringList { u"Votre signalement a été envoyé. Merci."_s });
        // The labels stand in the order of the codes above, since the position chosen in this list
        // is the number passed on. Moving a label without its code would report the wrong reason.
        QCOMPARE(logic->property("motifs").toStringList(),
            (QStringList { u"Harcèlement"_s, u"Faux profil"_s, u"Contenu choquant"_s, u"Mineur"_s,
                u"Autre"_s }));
    }

    // What the member is told follows what the server did, even once the place is gone.
    void reportTellsWhatTheServerDid_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: the request fails
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("stored") << R"({"signale":1})"_ba
                                << u"Votre signalement a été envoyé. Merci."_s;
        QTest::newRow("same report today")
            << R"({"signale":0})"_ba << u"Vous avez déjà envoyé ce signalement aujourd'hui."_s;
        QTest::newRow("failed") << QByteArray() << QString();
        QTest::newRow("not an answer") << "<html>"_ba << QString();
    }
    void reportTellsWhatTheServerDid()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        QObject *logic = openPlace(Profile);
        QVERIFY(QMetaObject::invokeMethod(
            logic, "signaler", Q_ARG(int, 4), Q_ARG(QString, u"encore"_s)));
        // The request is still waiting when its screen is destroyed. Its answer must neither touch
        // the dead object nor lose the notice.
        place.reset(); // the member has left the profile
        QVERIFY(answer.isEmpty() ? env->net->fail(u"signaler"_s)
                                 : env->net->reply(u"signaler"_s, answer));
        QCOMPARE(openMessages(), notice.isEmpty() ? QStringList() : QStringList { notice });
    }

    // A member he blocks is not reached from his profile: he is told to unblock first, whether
    // the profile says so, he has just blocked from it, or the server refuses the crush.
    void crushToAMemberOneBlocksIsRefused_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("blockHere");
        QTest::addColumn<QByteArray>("crushAnswer"); // empty: no crush may be sent
        QTest::newRow("profile says blocked") << R"({"bloque":1})"_ba << false << QByteArray();
        QTest::newRow("blocked from the profile") << R"({"bloque":0})"_ba << true << QByteArray();
        QTest::newRow("server refuses")
            << R"({"bloque":0})"_ba << false << R"({"ligne":0,"bloque":1})"_ba;
    }
    void crushToAMemberOneBlocksIsRefused()
    {
        QFETCH(QByteArray, profile);
        QFETCH(bool, blockHere);
        QFETCH(QByteArray, crushAnswer);
        // This session object is shared by the whole program, so the value is emptied again at the
        // end of the test.
        sessionpseudo::instance().setPhotomembrea(u"3"_s);
        auto *screen = env->open<voirprofil>(u"voirprofil"_s, { { u"pseudo"_s, u"Paul"_s } });
        place.reset(screen);
        QVERIFY(env->net->reply(u"recupprofil"_s, profile));
        if (blockHere) {
            screen->bloquer();
            AlertHost::instance().alerts().constFirst()->pressYes();
            // Closes the confirmation of the block, which would otherwise be counted among the
            // messages compared below.
            TestEnv::closeAlerts();
        }
        screen->coupdecoeurs();
        // One crush is expected only in the row that has an answer for it. In the others the count
        // of 0 shows that the refusal was made on the spot.
        QCOMPARE(env->net->count(u"requetecoupdecoeur"_s), crushAnswer.isEmpty() ? 0 : 1);
        if (!crushAnswer.isEmpty())
            QVERIFY(env->net->reply(u"requetecoupdecoeur"_s, crushAnswer));
        QCOMPARE(openMessages(), QStringList { blockedByMe() });
        sessionpseudo::instance().setPhotomembrea(QString());
    }

    // A mail or a live message that the server refuses because its sender blocks its recipient
    // is told after the confirmation, on whatever screen is shown by then.
    void sendToAMemberOneBlocksIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        // Two answers for three screens give six rows. The presence of "bloque" in the answer
        // decides both the row's name and the message expected.
        for (const QByteArray &answer : { R"({"ok":0,"bloque":1})"_ba, R"({"ok":1})"_ba }) {
            const char *told = answer.contains("bloque") ? "refused" : "sent";
            QTest::addRow("textarea %s", told) << u"textarea"_s << u"areacontacter"_s << answer;
            QTest::addRow("live answer %s", told)
                << u"textarearepondremessagedirectlive"_s << u"arearepondrelive"_s << answer;
            QTest::addRow("mail %s", told)
                << u"contactbalinscrits"_s << u"envoimessage"_s << answer;
        }
    }
    void sendToAMemberOneBlocksIsTold()
    {
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        // Paul's name stands under both keys, so that one record serves all three screens.
        const Record data { { u"pseudo"_s, u"Paul"_s }, { u"auteur"_s, u"Paul"_s } };
        std::unique_ptr<Screen> screen;
        if (kind == u"textarea"_s)
            screen.reset(env->open<textarea>(kind, data));
        else if (kind == u"contactbalinscrits"_s)
            screen.reset(env->open<contactbalinscrits>(kind, data));
        else
            screen.reset(env->open<textarearepondremessagedirectlive>(kind, data));
        // Each screen has its own name for sending, but all three take the text as their single
        // argument.
        const char *sendMethod = kind == u"textarea"_s ? "envoimess"
            : kind == u"contactbalinscrits"_s          ? "envoyer"
                                                       : "envoyermessage";
        QVERIFY(QMetaObject::invokeMethod(screen.get(), sendMethod, Q_ARG(QString, u"Salut"_s)));
        TestEnv::closeAlerts(); // the confirmation, if any
        // The screen is gone before the answer comes, so the refusal has to be told without it.
        screen.reset();
        QVERIFY(env->net->reply(operation, answer));
        QCOMPARE(openMessages(),
            answer.contains("bloque") ? QStringList { blockedByMe() } : QStringList());
    }

    // A session the server has revoked ends in one place, whichever screen's request hears of
    // it first; every other failure stays unreported.
    void revokedSessionReturnsToSignIn_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ends");
        QTest::newRow("revoked") << "t1"_ba << int(Failure::Refused) << 401 << true;
        QTest::newRow("refused otherwise") << "t1"_ba << int(Failure::Refused) << 500 << false;
        QTest::newRow("forbidden") << "t1"_ba << int(Failure::Refused) << 403 << false;
        QTest::newRow("no answer") << "t1"_ba << int(Failure::Deadline) << 0 << false;
        QTest::newRow("not signed in") << QByteArray() << int(Failure::Refused) << 401 << false;
    }
    void revokedSessionReturnsToSignIn()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, ends);
        // Token and pseudonym are set before the screens open, and both are compared at the end:
        // emptied if the session ended, untouched otherwise.
        Environment::instance().transport().setToken(token);
        sessionpseudo::instance().setPseudo(u"Anna"_s);
        ScreenStack::instance().open(u"menu"_s);
        std::unique_ptr<voirprofil> screen(
            env->open<voirprofil>(u"voirprofil"_s, { { u"pseudo"_s, u"Paul"_s } }));
        // Moving the fake clock makes the menu send its heartbeat, so two requests are waiting
        // when the session ends.
        env->clock->advance(2000); // a heartbeat on its way too
        const Failure failure { Failure::Kind(kind), status };
        QVERIFY(env->net->fail(u"recupprofil"_s, failure));
        // The second failure reports the same revoked session. The single notice expected below
        // shows that the ending happens once, not once for each request.
        QVERIFY(env->net->fail(u"deconnexion"_s, failure));
        // Lets work queued by the failures run before the state is checked.
        QCoreApplication::processEvents();
        const QString notice = u"Votre session a pris fin. Veuillez vous reconnecter."_s;
        QCOMPARE(openMessages(), ends ? QStringList { notice } : QStringList());
        QCOMPARE(ScreenStack::instance().currentKind(), ends ? u"pagelogin"_s : u"voirprofil"_s);
        QCOMPARE(ScreenStack::instance().depth(), 2); // ended: the sign-in over the welcome only
        QCOMPARE(screen->isLive(), !ends);
        QCOMPARE(Environment::instance().transport().token(), ends ? QByteArray() : token);
        QCOMPARE(sessionpseudo::instance().pseudo(), ends ? QString() : u"Anna"_s);
        if (ends) {
            // Going back from the sign-in must reach the welcome screen, not the menu or the
            // profile of the ended session.
            ScreenStack::instance().back();
            QCOMPARE(ScreenStack::instance().currentKind(), u"inscription"_s);
        }
        sessionpseudo::instance().clear();
    }

    void liveListReloadsAfterABlockFromARow()
    {
        ScreenStack::instance().open(u"login"_s);
        std::unique_ptr<messagedirectlive> screen(
            env->open<messagedirectlive>(u"messagedirectlive"_s));
        // The spy starts after the screen has opened, so the one navigation it counts is the
        // reload.
        QSignalSpy navigated(&ScreenStack::instance(), &ScreenStack::navigated);
        // This is the event type that the row hands up in the block test above. The list answers
        // it by opening its own kind of screen again.
        screen->onListEvent(CustomEvent::CLICK_BLOQUER, {});
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(ScreenStack::instance().currentKind(), u"messagedirectlive"_s);
    }

    void accountListsTheBlockedAndUnblocks()
    {
        ScreenStack::instance().open(u"menu"_s);
        std::unique_ptr<compte> screen(env->open<compte>(u"compte"_s));
        // Four rows come in: Paul, one with an empty pseudonym, one without the key, and Zoé. Two
        // names remain.
        QVERIFY(env->net->reply(u"bloques"_s,
            R"([{"pseudo":"Paul","indice":"5","genre":"1","photoa":"http://h/a.jpg"},)"
            R"({"pseudo":""},{"indice":"7"},{"pseudo":"Zoé","indice":"9"}])"));
        QCOMPARE(
            screen->bloques(), (QStringList { u"Paul"_s, u"Zoé"_s })); // rows without a pseudo go

        screen->debloquer(u"Max"_s); // not in the list: nothing is sent
        QCOMPARE(env->net->count(u"debloquer"_s), 0);

        screen->debloquer(u"Paul"_s);
        // Paul leaves the list before the server has answered. Reading the list again at that
        // moment could still find him there, so the second read waits for the write's reply.
        QCOMPARE(screen->bloques(), QStringList { u"Zoé"_s }); // shown at once
        QCOMPARE(env->net->param(*env->net->last(u"debloquer"_s), u"pseudo"_s), u"Paul"_s);
        QCOMPARE(env->net->count(u"bloques"_s), 1); // read again only once the write settled
        QVERIFY(env->net->reply(u"debloquer"_s, R"({"ok":1})"));
        QCOMPARE(env->net->count(u"bloques"_s), 2);
        QVERIFY(env->net->reply(u"bloques"_s, R"([{"pseudo":"Zoé","indice":"9"}])"));
        QCOMPARE(screen->bloques(), QStringList { u"Zoé"_s });

        screen->debloquer(u"Zoé"_s);
        QVERIFY(env->net->reply(u"debloquer"_s, R"({"ok":1})"));
        // Zoé has already been taken off locally, so the unreadable answer must leave the list
        // empty and not bring her back.
        QVERIFY(env->net->reply(u"bloques"_s, "<html>erreur</html>"));
        QCOMPARE(screen->bloques(), QStringList()); // a malformed answer lists nobody
    }

    // The suspended mark is accepted as a number or as text, 1 or "1". A mark of 0 or a missing
    // one falls back to the notice for wrong entries.
    void suspendedSignInSaysSo_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("avis");
        const QString wrong = u"Pseudo ou mot de passe incorrect. Vérifiez-les et réessayez."_s;
        QTest::newRow("suspended")
            << R"({"valider":0,"suspendu":1})"_ba << u"Votre compte est suspendu."_s;
        QTest::newRow("suspended as text")
            << R"({"valider":"0","suspendu":"1"})"_ba << u"Votre compte est suspendu."_s;
        QTest::newRow("not suspended") << R"({"valider":0,"suspendu":0})"_ba << wrong;
        QTest::newRow("wrong entries") << R"({"valider":0})"_ba << wrong;
    }
    void suspendedSignInSaysSo()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, avis);
        std::unique_ptr<pagelogin> screen(env->open<pagelogin>(u"pagelogin"_s));
        // The entries are filled in through the properties, as the form would do, before the
        // sign-in is sent.
        screen->setProperty("pseudo", u"Paul"_s);
        screen->setProperty("passe", u"secret"_s);
        screen->validation();
        QVERIFY(env->net->reply(u"loginpseudo"_s, answer));
        // A suspended account and wrong entries share this state, and only the notice tells them
        // apart.
        QCOMPARE(screen->state(), u"vgrouppseudoinvalid"_s);
        QCOMPARE(screen->property("avis").toString(), avis);
        QCOMPARE(ScreenStack::instance().currentKind(), u"pagelogin"_s);
        // The notice stays within the sign-in screen, with no alert opened over it.
        QVERIFY(AlertHost::instance().alerts().isEmpty());
    }
};

QTEST_MAIN(TestSafetyActions)
#include "tst_safetyactions.moc"
