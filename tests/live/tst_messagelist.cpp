/*
 * Checks how live messages are listed, from one row to the whole screen. A row goes into the
 * renderer with setRow(), which settles its label and its two button texts; press() sends the
 * row's server operation, if it has one, and returns an event; onListEvent() of the list screen
 * turns that event into the next screen. The tests run against a TestEnv, whose transport records
 * requests until the test answers or fails them and whose clock moves when told to. Where a test
 * has an env, it is declared before the screens, so that they are destroyed first.
 */
#include "IR/listemessage.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/liremesmessdirect.h"
#include "views/messagedirectlive.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a row with the four fields the list receives. The default indice is for tests where its
// value plays no part; those that follow it into a request pass their own.
Record row(const QString &auteur, const QString &message, const QString &indice = u"7"_s)
{
    // The photo is the same for each row because rowKinds() checks that it comes out of the
    // renderer as it went in.
    return { { u"auteur"_s, auteur }, { u"message"_s, message },
        { u"photo"_s, u"http://x/a.jpg"_s }, { u"indice"_s, indice } };
}

} // namespace

// Qt Test runs each private slot as a test; one named with _data fills the table from which its
// namesake runs once per row, fetching the columns by name.
class TestMessageList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row's kind is told from its text alone, compared exactly and together with the author's
    // name. So each recognised sentence is followed here by near misses, with another name, an
    // accent or another letter case, which must all fall back to an ordinary message with
    // "Ignorer" and "Lire".
    void rowKinds_data()
    {
        QTest::addColumn<QString>("auteur");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("primary");
        // The label of an ordinary message from Paul, expected wherever a text is not one of the
        // recognised sentences.
        const QString lire = u"message de Paul"_s;
        QTest::newRow("duo request") << u"Paul"_s << u"Paul vous a demande en duo"_s
                                     << u"Demande de duo dePaul"_s << u"Refuser"_s << u"Accepter"_s;
        // The name in the sentence must be the row's author: Paul sending "Zoe vous a demande en
        // duo" has merely written a message.
        QTest::newRow("duo request of another")
            << u"Paul"_s << u"Zoe vous a demande en duo"_s << lire << u"Ignorer"_s << u"Lire"_s;
        QTest::newRow("duo request accented")
            << u"Paul"_s << u"Paul vous a demandé en duo"_s << lire << u"Ignorer"_s << u"Lire"_s;
        QTest::newRow("duo request cased")
            << u"Paul"_s << u"paul vous a demande en duo"_s << lire << u"Ignorer"_s << u"Lire"_s;
        // This notice comes without a name and without the accent. The label puts the author in
        // front and writes "ignoré", so "a ignore votre message" from Paul reads "Paul a ignoré
        // votre message".
        QTest::newRow("ignored notice")
            << u"Paul"_s << u"a ignore votre message"_s << u"Paul a ignoré votre message"_s
            << u"Supprimer"_s << u"Supprimer"_s;
        // The sentence does not depend on the author, so the row is still a notice when the author
        // is empty; the label then begins with the blank that would follow the name.
        QTest::newRow("ignored notice, empty author")
            << QString() << u"a ignore votre message"_s << u" a ignoré votre message"_s
            << u"Supprimer"_s << u"Supprimer"_s;
        QTest::newRow("ignored notice with a name")
            << u"Paul"_s << u"Paul a ignore votre message"_s << lire << u"Ignorer"_s << u"Lire"_s;
        QTest::newRow("ignored notice accented")
            << u"Paul"_s << u"a ignoré votre message"_s << lire << u"Ignorer"_s << u"Lire"_s;
        // Unlike the ignored notice, a refusal already names its author and is shown word for
        // word, without any accent added.
        QTest::newRow("refusal notice")
            << u"Paul"_s << u"Paul a refuse votre demande de duo"_s
            << u"Paul a refuse votre demande de duo"_s << u"Effacer"_s << u"Effacer"_s;
        QTest::newRow("refusal of another") << u"Paul"_s << u"Zoe a refuse votre demande de duo"_s
                                            << lire << u"Ignorer"_s << u"Lire"_s;
        // A single capital, "A" for "a", is enough to make it an ordinary message.
        QTest::newRow("refusal cased") << u"Paul"_s << u"Paul A refuse votre demande de duo"_s
                                       << lire << u"Ignorer"_s << u"Lire"_s;
        QTest::newRow("text") << u"Paul"_s << u"Bonjour<br>ça va ?"_s << lire << u"Ignorer"_s
                              << u"Lire"_s;
        // An empty text is an ordinary message too, so the row keeps a label and both buttons.
        QTest::newRow("empty text") << u"Paul"_s << QString() << lire << u"Ignorer"_s << u"Lire"_s;
    }
    void rowKinds()
    {
        QFETCH(QString, auteur);
        QFETCH(QString, message);
        QFETCH(QString, info);
        QFETCH(QString, secondary);
        QFETCH(QString, primary);
        listemessage renderer;
        renderer.setRow(row(auteur, message));
        QCOMPARE(renderer.infomessages(), info);
        QCOMPARE(renderer.refuserouignorer(), secondary);
        QCOMPARE(renderer.lireouaccepter(), primary);
        QCOMPARE(renderer.photo(), u"http://x/a.jpg"_s);
    }

    // One renderer may serve several rows in turn. The first row here is a duo request and the
    // second a plain text: anything kept from the first would leave "Accepter" on Zoe's message.
    void reusedRendererTakesTheNewRowsTexts()
    {
        listemessage renderer;
        renderer.setRow(row(u"Paul"_s, u"Paul vous a demande en duo"_s));
        renderer.setRow(row(u"Zoe"_s, u"salut"_s));
        QCOMPARE(renderer.kind(), ops::LiveMessageKind::TextMessage);
        QCOMPARE(renderer.lireouaccepter(), u"Lire"_s);
        QCOMPARE(renderer.infomessages(), u"message de Zoe"_s);
    }

    // The eight button cases: operation sent first (with the field naming the row), then the
    // event with the row or an empty object.
    void buttons_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("primary");
        // A null string means that the button sends nothing.
        QTest::addColumn<QString>("operation");
        // The field that tells the server which row is meant: indice for actions on a message or
        // notice, auteur for accepting or refusing a duo.
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("event");
        // True when the event carries the whole row, which the screen opened next receives as its
        // data; false when it carries an empty object.
        QTest::addColumn<bool>("rowAsData");
        const QString duo = u"Paul vous a demande en duo"_s;
        const QString ignored = u"a ignore votre message"_s;
        const QString refused = u"Paul a refuse votre demande de duo"_s;
        // Reading is the one button without a server operation: it just hands the row to the
        // reading screen.
        QTest::newRow("Lire") << u"salut"_s << true << QString() << QString()
                              << u"click_liremesmessdirect"_s << true;
        QTest::newRow("Supprimer primary") << ignored << true << u"supprmess"_s << u"indice"_s
                                           << u"click_supprimemessdirect"_s << true;
        QTest::newRow("Accepter") << duo << true << u"acceptationduo"_s << u"auteur"_s
                                  << u"click_acceptduo"_s << true;
        // The one primary button whose event has no row: "Effacer" gives the same empty object on
        // both sides, whereas "Supprimer" gives the row from the primary button and nothing from
        // the secondary.
        QTest::newRow("Effacer primary")
            << refused << true << u"effaceduo"_s << u"indice"_s << u"efface_duo"_s << false;
        QTest::newRow("Ignorer") << u"salut"_s << false << u"ignorermess"_s << u"indice"_s
                                 << u"click_ignoremessdirect"_s << false;
        QTest::newRow("Supprimer secondary") << ignored << false << u"supprmess"_s << u"indice"_s
                                             << u"click_supprimemessdirect"_s << false;
        QTest::newRow("Refuser") << duo << false << u"refusduo"_s << u"auteur"_s
                                 << u"click_refusduodirect"_s << false;
        QTest::newRow("Effacer secondary")
            << refused << false << u"effaceduo"_s << u"indice"_s << u"efface_duo"_s << false;
    }
    void buttons()
    {
        QFETCH(QString, message);
        QFETCH(bool, primary);
        QFETCH(QString, operation);
        QFETCH(QString, param);
        QFETCH(QString, event);
        QFETCH(bool, rowAsData);
        TestEnv env;
        listemessage renderer;
        const Record data = row(u"Paul"_s, message, u"12"_s);
        renderer.setRow(data);
        const QVariantMap pressed = renderer.press(primary);
        QCOMPARE(pressed.value(u"type"_s).toString(), event);
        QCOMPARE(pressed.value(u"data"_s).toMap(), rowAsData ? data : QVariantMap {});
        // The complete list of names is compared, so a second request, or one sent by "Lire",
        // fails here.
        QCOMPARE(env.net->names(), operation.isNull() ? QStringList {} : QStringList { operation });
        if (operation.isNull())
            return;
        // The value sent must come from this row: indice "12" for a message, "Paul" for a duo.
        const auto *sent = env.net->last(operation);
        QCOMPARE(env.net->param(*sent, param), data.value(param).toString());
    }

    // Follows the list from its request to its rows: opening the screen asks for the messages at
    // once, and the list counts as loaded when the answer has come, not before.
    void rowsAreTheChildrenOfTheResult()
    {
        TestEnv env;
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s, { { u"x"_s, u"ignored"_s } }));
        QCOMPARE(env.net->names(), QStringList { u"messages"_s });
        QVERIFY(!screen->listeconnectes()->isLoaded());
        QVERIFY(env.net->reply(u"messages"_s,
            "<messages><messagedirect><auteur>Paul</auteur><message>Paul vous a demande en duo"
            "</message><photo>http://x/p.jpg</photo><indice>0</indice></messagedirect>"
            "<messagedirect><auteur>Zoe</auteur><message>Bonjour&lt;br&gt;toi</message>"
            "<photo>http://x/z.jpg</photo><indice>10</indice></messagedirect></messages>"));
        // Each child element becomes one row, in the order of the document, with its own children
        // as fields. The second message is escaped in the XML, so "&lt;br&gt;" must come out as
        // the characters "<br>" and not as an element.
        const QList<Record> rows = screen->listeconnectes()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(u"message"_s).toString(), u"Paul vous a demande en duo"_s);
        QCOMPARE(rows[1].value(u"message"_s).toString(), u"Bonjour<br>toi"_s);
        QCOMPARE(rows[1].value(u"indice"_s).toString(), u"10"_s);
    }

    // A row's action and the list that replaces the screen: the reload follows the action's
    // answer or failure, so the new list shows what the action did.
    void reloadFollowsTheRowsAction_data()
    {
        QTest::addColumn<bool>("actionFails");
        QTest::newRow("action answered") << false;
        QTest::newRow("action failed") << true;
    }
    void reloadFollowsTheRowsAction()
    {
        QFETCH(bool, actionFails);
        TestEnv env;
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        // The first list is answered beforehand, so that the row's action is the one request still
        // under way when the second list opens.
        QVERIFY(env.net->reply(u"messages"_s, "<messages/>"));
        listemessage renderer;
        renderer.setRow(row(u"Paul"_s, u"salut"_s, u"12"_s));
        const QVariantMap event = renderer.press(false); // "Ignorer"
        screen->onListEvent(event.value(u"type"_s).toString(), event.value(u"data"_s).toMap());
        // This second screen would normally ask for its messages as soon as it opens; here it has
        // to hold back while "ignorermess" is unanswered.
        std::unique_ptr<messagedirectlive> reloaded(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        QCOMPARE(env.net->count(u"messages"_s), 1); // not in parallel with the action
        QVERIFY(actionFails ? env.net->fail(u"ignorermess"_s)
                            : env.net->reply(u"ignorermess"_s, R"({"ok":1})"));
        // The held request leaves as soon as the action has ended. A failed action must release it
        // as well, or the new list would wait without end.
        QCOMPARE(env.net->names().last(), u"messages"_s);
        QVERIFY(env.net->reply(u"messages"_s, "<messages/>"));
        QVERIFY(reloaded->listeconnectes()->isLoaded());
    }

    // A pretty-printed result: blanks around a message are the member's and stay, so the row
    // is a text message, not a duo request, and is quoted as it came.
    void rowsKeepTheirTextsAsReceived()
    {
        TestEnv env;
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        QVERIFY(env.net->reply(u"messages"_s,
            "<messages>\n  <messagedirect>\n    <auteur>Paul</auteur>\n"
            "    <message> Paul vous a demande en duo</message>\n"
            "    <photo>http://x/p.jpg</photo>\n    <indice>4</indice>\n"
            "  </messagedirect>\n</messages>\n"));
        const QList<Record> rows = screen->listeconnectes()->rows();
        // The line breaks and indentation between elements are text nodes in XML; they must not be
        // taken for rows.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"message"_s).toString(), u" Paul vous a demande en duo"_s);
        QCOMPARE(rows[0].value(u"indice"_s).toString(), u"4"_s);
        listemessage renderer;
        renderer.setRow(rows[0]);
        QCOMPARE(renderer.lireouaccepter(), u"Lire"_s);
        // Opening the reading screen puts the row's text in the shared session object, where the
        // text to quote is kept; the leading blank must survive that step too.
        std::unique_ptr<liremesmessdirect> reading(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, rows[0]));
        QCOMPARE(sessionpseudo::instance().messageprecedent(), u" Paul vous a demande en duo"_s);
    }

    // An empty answer and a failure both end with a loaded list of no rows. What lets the view
    // tell a failure from an empty mailbox is isFailed().
    void emptyOrFailedListStaysEmpty()
    {
        TestEnv env;
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        QVERIFY(env.net->reply(u"messages"_s, "<messages/>"));
        QVERIFY(screen->listeconnectes()->isLoaded());
        QCOMPARE(screen->listeconnectes()->count(), 0);

        // A second screen does its own fetch and starts unloaded, whatever the first one already
        // holds.
        std::unique_ptr<messagedirectlive> again(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        QVERIFY(!again->listeconnectes()->isLoaded());
        QVERIFY(env.net->fail(u"messages"_s));
        QVERIFY(again->listeconnectes()->isLoaded()); // the view stops waiting
        QVERIFY(again->listeconnectes()->isFailed()); // and says the service does not answer
        QCOMPARE(again->listeconnectes()->count(), 0);
        // The failure is shown inside the list itself, so no pop-up may come on top of it.
        QVERIFY(AlertHost::instance().alerts().isEmpty());
    }

    // Reading and accepting have screens of their own; the four other events open the list again,
    // which is how it is refreshed after an action.
    void events_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("opened");
        QTest::newRow("lire") << u"click_liremesmessdirect"_s << u"liremesmessdirect"_s;
        QTest::newRow("accept") << u"click_acceptduo"_s << u"onmedemandeenduo"_s;
        QTest::newRow("ignore") << u"click_ignoremessdirect"_s << u"messagedirectlive"_s;
        QTest::newRow("supprime") << u"click_supprimemessdirect"_s << u"messagedirectlive"_s;
        QTest::newRow("refus") << u"click_refusduodirect"_s << u"messagedirectlive"_s;
        QTest::newRow("efface") << u"efface_duo"_s << u"messagedirectlive"_s;
    }
    void events()
    {
        QFETCH(QString, type);
        QFETCH(QString, opened);
        TestEnv env;
        // Puts a screen below the list, so that the depth checked later tells stacking from
        // replacing: login, the list and the new screen make 3.
        ScreenStack::instance().open(u"login"_s);
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        const Record data = row(u"Paul"_s, u"salut"_s);
        screen->onListEvent(type, data);
        QCOMPARE(ScreenStack::instance().currentKind(), opened);
        // The event's data is passed on whole, even to a list that is merely reopened.
        QCOMPARE(ScreenStack::instance().currentData(), data);
        QCOMPARE(ScreenStack::instance().depth(), 3); // stacked, the old list stays below
        QVERIFY(!screen->isLive());
        // Forgets the requests made so far, so that the count below covers just the time after the
        // event. Two heartbeat periods of 2000 ms then pass without one, because the screen has
        // ended.
        env.net->clear();
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 0);
    }

    // The old view can still be tapped while the next one slides in.
    void tapsOnAnEndedListDoNothing()
    {
        TestEnv env;
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        // The first tap ends the list. The two calls after it would each open a screen of their
        // own, so a depth of 2, the list and the duo screen, shows that they were dropped.
        screen->onListEvent(u"click_acceptduo"_s, row(u"Paul"_s, u"Paul vous a demande en duo"_s));
        screen->onListEvent(u"click_liremesmessdirect"_s, {});
        screen->retourlogin();
        QCOMPARE(ScreenStack::instance().currentKind(), u"onmedemandeenduo"_s);
        QCOMPARE(ScreenStack::instance().depth(), 2);
    }

    void otherEventsAndBackButton()
    {
        TestEnv env;
        std::unique_ptr<messagedirectlive> screen(
            env.open<messagedirectlive>(u"messagedirectlive"_s));
        // An unknown event type leaves the list live and its heartbeat running, one "deconnexion"
        // per 2000 ms.
        screen->onListEvent(u"click_profil"_s, {});
        QVERIFY(screen->isLive());
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
        screen->retourlogin();
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        // The button stacks a new login screen on the list instead of going back, hence 2, and
        // gives it no data. The list's heartbeat stops there: 4000 ms later the count is still 1.
        QCOMPARE(ScreenStack::instance().depth(), 2);
        QVERIFY(ScreenStack::instance().currentData().isEmpty());
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
    }
};

// Runs the tests in a core application without a GUI, so no display is needed. The moc file has to
// be included after the class, because a Q_OBJECT class declared in a .cpp file has its
// meta-object code compiled here.
QTEST_GUILESS_MAIN(TestMessageList)
#include "tst_messagelist.moc"
