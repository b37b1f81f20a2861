// The own profile: its loads in order, the slot labels, deletion, the record for the editor.
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/monprofil.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Mixes forms on purpose: height as a number, weight as text, tags in the description, one photo
// address and three empty ones.
const QByteArray profile = R"({"nom_pays":"France","nom_region":"Bretagne",
    "nom_departement":"Ille-et-Vilaine","nom_ville":"Rennes","origine":"Europeenne",
    "religion":"agnostique","cheveux":"brun","yeux":"bleu","taille":180,"poids":"75",
    "fumeur":"Non Fumeur","sportif":"Sportif","interet":"Voyage","matrimoniale":"Celibataire",
    "enfants":"Sans enfants","profession":"infirmier","description":"<b>Calme</b>",
    "photoa":"http://127.0.0.1:1/photos/03/05/17.jpg","photob":"","photoc":"","photod":""})";

// Collects the label of each photo slot, a to d, so that a test can compare all four at once.
QStringList labels(const monprofil &screen)
{
    QStringList out;
    for (const QVariant &slot : screen.photos())
        out << slot.toMap().value(u"libelle"_s).toString();
    return out;
}

QStringList shownMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

} // namespace

class TestMonprofil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets the shared session before each test and data row. The indice 305 is what
    // photoPathParts() turns into 03 and 05.
    void init()
    {
        sessionpseudo::instance().clear();
        sessionpseudo::instance().setIndice(u"305"_s);
    }

    void loadsInOrderThenOnlyTheHeartbeat()
    {
        TestEnv env;
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        // Both loads go out at opening, the second without waiting for an answer to the first.
        QCOMPARE(env.net->names(), (QStringList { u"recupprofil"_s, u"photooupas"_s }));
        QCOMPARE(env.net->sent().first().request.operation.path, u"monprofil/recupprofil"_s);
        QCOMPARE(screen->photoPathParts(), (QStringList { u"03"_s, u"05"_s }));
        // One step short of the period, so no heartbeat yet; 2001 more brings the clock to 4000,
        // which holds the beats of 2000 and 4000.
        env.clock->advance(1999);
        QCOMPARE(env.net->count(u"deconnexion"_s), 0);
        env.clock->advance(2001);
        QCOMPARE(env.net->count(u"deconnexion"_s), 2);
    }

    void profileShownAsReceivedAndHandedToTheEditor()
    {
        TestEnv env;
        ScreenStack::instance().open(u"menu"_s);
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        QVERIFY(!screen->profilCharge());
        QVERIFY(env.net->reply(u"recupprofil"_s, profile));
        QVERIFY(screen->profilCharge());
        const QVariantList rows = screen->lignes();
        QCOMPARE(rows.size(), 17);
        QCOMPARE(rows.first().toMap(),
            (QVariantMap { { u"titre"_s, u"Pays"_s }, { u"valeur"_s, u"France"_s } }));
        // The tags come through untouched: the row holds the text as received, neither stripped
        // nor escaped.
        QCOMPARE(rows.last().toMap().value(u"valeur"_s), u"<b>Calme</b>"_s);
        QCOMPARE(screen->photos().first().toMap().value(u"adresse"_s),
            u"http://127.0.0.1:1/photos/03/05/17.jpg"_s);

        // The editor's record drops the "nom_" prefix from the four place names. Its 21 entries
        // are the 17 rows shown plus the four photo addresses, empty ones included.
        const Record editor = screen->recordForEditor();
        QCOMPARE(editor.value(u"pays"_s), u"France"_s);
        QCOMPARE(editor.value(u"region"_s), u"Bretagne"_s);
        QCOMPARE(editor.value(u"departement"_s), u"Ille-et-Vilaine"_s);
        QCOMPARE(editor.value(u"ville"_s), u"Rennes"_s);
        QCOMPARE(editor.value(u"taille"_s), u"180"_s); // a number becomes its text
        QCOMPARE(editor.value(u"photoa"_s), u"http://127.0.0.1:1/photos/03/05/17.jpg"_s);
        QVERIFY(!editor.contains(u"nom_pays"_s));
        QCOMPARE(editor.size(), 21);

        env.clock->advance(2000);
        screen->modifier();
        QCOMPARE(ScreenStack::instance().currentKind(), u"modificationprofil"_s);
        QCOMPARE(ScreenStack::instance().currentData(), editor);
        // Leaving for the editor must stop the heartbeat, or the hidden screen would go on
        // sending.
        QCOMPARE(env.clock->activeTimers(), 0);
    }

    // An unreachable server ends the waiting state without an alert, and the heartbeat goes on
    // regardless of the failed load.
    void failedProfileStopsWaitingAndShowsNothing()
    {
        TestEnv env;
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        QVERIFY(screen->chargement());
        QVERIFY(env.net->fail(u"recupprofil"_s, { Failure::Unreachable }));
        QVERIFY(!screen->chargement());
        QVERIFY(!screen->profilCharge());
        QVERIFY(shownMessages().isEmpty());
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
    }

    // Opening the editor does not wait for the profile; with nothing received yet the record is
    // empty, not filled with blank fields.
    void editBeforeTheProfileArrivesHandsAnEmptyRecord()
    {
        TestEnv env;
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        screen->modifier();
        QCOMPARE(ScreenStack::instance().currentData(), Record());
    }

    void backOpensTheMenu()
    {
        TestEnv env;
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        screen->retour();
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        QCOMPARE(env.clock->activeTimers(), 0);
    }

    // A slot counts as filled when its value amounts to 1: the number, the text even with blanks
    // around it, or true. Zero, 2 and a missing key count as empty, and an unreadable answer
    // empties all four.
    void slotLabels_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("labels");
        const QString s = u"Supprimer"_s, n = u"No photo"_s;
        QTest::newRow("a only") << R"({"photoa":1,"photob":0,"photoc":0,"photod":0})"_ba
                                << QStringList { s, n, n, n };
        QTest::newRow("text 1 counts") << R"({"photoa":"1","photob":1,"photoc":"0","photod":2})"_ba
                                       << QStringList { s, s, n, n };
        QTest::newRow("missing and odd values")
            << R"({"photoc":true,"photod":" 1 "})"_ba << QStringList { n, n, s, s };
        QTest::newRow("not JSON") << "<html>"_ba << QStringList { n, n, n, n };
    }
    void slotLabels()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, labels);
        TestEnv env;
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        // The fetched variable hides the function of the same name, hence the "::". Until
        // photooupas is answered each slot shows an ellipsis.
        QCOMPARE(::labels(*screen), QStringList(4, u"…"_s));
        QVERIFY(env.net->reply(u"photooupas"_s, answer));
        QCOMPARE(::labels(*screen), labels);
    }

    void emptySlotsAndEarlyPressesDoNothing()
    {
        TestEnv env;
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        // Runs from -1 to 4 to cover both sides of the valid 0 to 3. Before the answer even a
        // valid slot must do nothing.
        for (int slot = -1; slot < 5; ++slot)
            screen->supprimer(slot); // before photooupas
        QVERIFY(
            env.net->reply(u"photooupas"_s, R"({"photoa":1,"photob":0,"photoc":0,"photod":0})"));
        // Starts at 1 because slot 0 now holds a photo, and pressing it would really delete.
        for (int slot = 1; slot < 4; ++slot)
            screen->supprimer(slot);
        QCOMPARE(env.net->names(), (QStringList { u"recupprofil"_s, u"photooupas"_s }));
        QVERIFY(shownMessages().isEmpty());
        QCOMPARE(ScreenStack::instance().currentKind(), u"monprofil"_s);
    }

    // Slot 2 stands for photoc, so the request is supprimerphotoc. Message and new screen come at
    // the press, before any answer.
    void deletionAtTheFirstPressThenANewScreenThatFollowsIt()
    {
        TestEnv env;
        ScreenStack::instance().open(u"menu"_s);
        std::unique_ptr<monprofil> screen(env.open<monprofil>(u"monprofil"_s));
        QVERIFY(
            env.net->reply(u"photooupas"_s, R"({"photoa":0,"photob":0,"photoc":1,"photod":0})"));
        env.clock->advance(2000);
        const int depth = ScreenStack::instance().depth();
        screen->supprimer(2);
        QVERIFY(env.net->last(u"supprimerphotoc"_s));
        QCOMPARE(env.net->last(u"supprimerphotoc"_s)->request.params, Params());
        QCOMPARE(shownMessages(), QStringList { u"Votre photo a été supprimée"_s });
        QCOMPARE(ScreenStack::instance().currentKind(), u"monprofil"_s);
        // A second monprofil goes on top of the stack, although the current screen is of the same
        // kind.
        QCOMPARE(ScreenStack::instance().depth(), depth + 1);
        QCOMPARE(env.clock->activeTimers(), 0);

        // The new screen loads once the deletion has been answered.
        std::unique_ptr<monprofil> next(new monprofil);
        // Starting sets the heartbeat going at once, but the loads are held back: the single
        // recupprofil counted is the first screen's. Loading earlier could still show the photo
        // being deleted.
        next->start({});
        QCOMPARE(env.clock->activeTimers(), 1);
        QCOMPARE(env.net->count(u"recupprofil"_s), 1);
        QVERIFY(env.net->reply(u"supprimerphotoc"_s, R"({"ok":1})"));
        QCOMPARE(env.net->names().mid(env.net->names().size() - 2),
            (QStringList { u"recupprofil"_s, u"photooupas"_s }));
        const int beats = env.net->count(u"deconnexion"_s);
        // The first screen object is still alive here; just one more beat shows that it has
        // stopped sending.
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), beats + 1); // one heartbeat, the new screen's
    }
};

QTEST_MAIN(TestMonprofil)
#include "tst_monprofil.moc"
