/*
 * Drives the visitors' screen through recorded requests and a clock moved by hand, so answers and
 * timers happen exactly when a test says. Opening the screen sends the list request; a test
 * answers it by name, then passes an entry's data back to the screen as its buttons would. The
 * outcome is read from the screen stack, the open pop-ups and the requests counted so far. The
 * screen's heartbeat, one "deconnexion" request every 2 s, serves as the sign of which screen is
 * still running.
 */
#include "alerts.h"
#include "testenv.h"
#include "views/coupdecoeur.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The two entries differ in "genrevisiteur": 3 gives the label "Le", 2 gives "La". Paul comes
// first, and the tests rely on that order when they pick index 0 or 1.
const QByteArray entries
    = R"([{"genrevisiteur":"3","pseudovisiteur":"Paul","datejour":"23/12/2026",)"
      R"("heurejour":"19:40","image":"http://h/p.jpg","indicevisiteur":"5"},)"
      R"({"genrevisiteur":"2","pseudovisiteur":"Zoe","datejour":"22/12/2026","heurejour":"08:05",)"
      R"("image":"http://h/z.jpg","indicevisiteur":"9"}])";

// What the second entry's buttons hand on: the visitor's name and index under shorter keys, and
// nothing else, since the maps are compared whole.
const QVariantMap zoe { { u"pseudo"_s, u"Zoe"_s }, { u"indice"_s, u"9"_s } };

} // namespace

class TestCoupdecoeur : public MenuScreenTest<coupdecoeur> {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so every case starts with a fresh screen whose list
    // request is still unanswered.
    void init() { openFromMenu(u"coupdecoeur"_s); }
    void cleanup() { closeScreen(); }

    void entriesWithTheirTexts()
    {
        // Compares the whole list of requests: opening sends this one and no other.
        QCOMPARE(env->net->names(), QStringList { u"coupdefoudre"_s });
        QVERIFY(env->net->reply(u"coupdefoudre"_s, entries));
        const QVariantList shown = screen->conteneur();
        QCOMPARE(shown.size(), 2);
        const QVariantMap paul = shown.at(0).toMap(), second = shown.at(1).toMap();
        QCOMPARE(paul.value(u"texte"_s), u"Paul\n a visité votre profil le \n23/12/2026 à 19:40"_s);
        QCOMPARE(paul.value(u"libelle"_s), u"Le  contacter"_s); // two spaces
        QCOMPARE(paul.value(u"photo"_s), u"http://h/p.jpg"_s);
        QCOMPARE(second.value(u"libelle"_s), u"La  contacter"_s);
        QCOMPARE(second.value(u"donnees"_s).toMap(), zoe);
        // One full heartbeat period, hence exactly one request.
        env->clock->advance(2000);
        QCOMPARE(env->net->count(u"deconnexion"_s), 1);
    }

    void uselessAnswersAddNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("empty") << "[]"_ba;
        QTest::newRow("object") << R"({"pseudovisiteur":"Paul"})"_ba;
        QTest::newRow("malformed") << "[{"_ba;
    }
    void uselessAnswersAddNothing()
    {
        // An empty list, an object in place of a list and broken JSON all end the same way: no
        // entries and no message to the member.
        QFETCH(QByteArray, answer);
        QVERIFY(env->net->reply(u"coupdefoudre"_s, answer));
        QCOMPARE(screen->conteneur(), QVariantList());
        QVERIFY(alertMessages().isEmpty());
    }

    // Only "zero" opens the mailbox form: the opposite test from the list and the search.
    void contactNeedsZero_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("opened");
        QTest::newRow("zero") << R"({"message":"zero"})"_ba << u"contactbal"_s;
        QTest::newRow("un") << R"({"message":"un"})"_ba << u"coupdecoeur"_s;
        QTest::newRow("none") << R"({})"_ba << u"coupdecoeur"_s;
        QTest::newRow("malformed") << "zero"_ba << u"coupdecoeur"_s;
    }
    void contactNeedsZero()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, opened);
        QVERIFY(env->net->reply(u"coupdefoudre"_s, entries));
        // Index 1 is Zoe, so the check sent next must carry her name and index 9.
        screen->donneescontact(screen->conteneur().at(1).toMap().value(u"donnees"_s).toMap());
        const auto *check = env->net->last(u"infomessage"_s);
        QCOMPARE(check->request.operation.path, u"coupdecoeur/infomessage"_s);
        QCOMPARE(env->net->param(*check, u"datapseudo"_s), u"Zoe"_s);
        QCOMPARE(env->net->param(*check, u"dataindice"_s), u"9"_s);
        QVERIFY(env->net->reply(u"infomessage"_s, answer));
        QCOMPARE(ScreenStack::instance().currentKind(), opened);
        // On success the form receives the same two values and the member sees no message. Any
        // other answer, even the bare word without JSON, keeps the screen and shows one message.
        if (opened == u"contactbal"_s) {
            QCOMPARE(ScreenStack::instance().currentData(), zoe);
            QVERIFY(alertMessages().isEmpty());
            // Two heartbeat periods: a timer left running by the screen just quit would have
            // counted 2 here.
            env->clock->advance(4000);
            QCOMPARE(env->net->count(u"deconnexion"_s), 0); // the crushes screen runs none
        } else {
            QCOMPARE(alertMessages(),
                QStringList { u"Votre correspondant n''a pas encore lu votre dernier "
                              "message:Attendez qu'il le lise"_s });
        }
    }

    void profileOpensWithTheButtonsData()
    {
        QVERIFY(env->net->reply(u"coupdefoudre"_s, entries));
        // No request is answered between this call and the checks, so the profile opens without
        // the check that a contact needs.
        screen->transmission(screen->conteneur().at(1).toMap().value(u"donnees"_s).toMap());
        QCOMPARE(ScreenStack::instance().currentKind(), u"voirprofil"_s);
        QCOMPARE(ScreenStack::instance().currentData(), zoe);
    }

    // The deletion goes, and the screen opened anew lists once it has landed.
    void deletionReopensTheScreen()
    {
        QVERIFY(env->net->reply(u"coupdefoudre"_s, entries));
        // Puts the old screen halfway through its heartbeat period. Were its timer to survive, it
        // would fire 1000 ms into the later wait of 1999 ms and break the count of 0.
        env->clock->advance(1000);
        const int depth = ScreenStack::instance().depth();
        screen->donneessupprime(screen->conteneur().at(0).toMap().value(u"donnees"_s).toMap());
        QCOMPARE(env->net->param(*env->net->last(u"supprimepseudo"_s), u"pseudo"_s), u"Paul"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"coupdecoeur"_s);
        // The screen is opened on top of the old one, not in its place, so the old one must stop
        // being live by itself.
        QCOMPARE(ScreenStack::instance().depth(), depth + 1);
        QVERIFY(!screen->isLive());
        std::unique_ptr<coupdecoeur> reopened(new coupdecoeur);
        reopened->start(ScreenStack::instance().currentData());
        // Still the first screen's request: the new screen holds its own back until the deletion
        // is answered, as a list read earlier could still contain Paul. The answer brings the
        // count to 2.
        QCOMPARE(env->net->count(u"coupdefoudre"_s), 1);
        QVERIFY(env->net->reply(u"supprimepseudo"_s, R"({"ok":1})"));
        QCOMPARE(env->net->count(u"coupdefoudre"_s), 2);
        // One heartbeat, the new screen's, on its own period.
        env->clock->advance(1999);
        QCOMPARE(env->net->count(u"deconnexion"_s), 0);
        env->clock->advance(1);
        QCOMPARE(env->net->count(u"deconnexion"_s), 1);
        env->clock->advance(2000);
        QCOMPARE(env->net->count(u"deconnexion"_s), 2);
    }

    void backOpensTheMenu()
    {
        const int depth = ScreenStack::instance().depth();
        // Called while the list request is still unanswered. The menu goes on top of the stack,
        // and no timer may stay active behind it.
        screen->retourmenu();
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        QCOMPARE(ScreenStack::instance().depth(), depth + 1);
        QCOMPARE(env->clock->activeTimers(), 0);
    }
};

QTEST_MAIN(TestCoupdecoeur)
#include "tst_coupdecoeur.moc"
