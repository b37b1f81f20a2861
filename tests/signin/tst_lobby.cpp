/*
 * Tests the lobby's timers, lists and exits on a fake clock, so that seconds pass only through
 * advance(). Opening the lobby requests the connected members once; after that the duo watch ticks
 * every 1000 ms, and deconnexion and nbremessages every 2000 ms. Tests answer or fail these
 * requests by hand and compare the recorded ones with the schedule. Leaving the lobby, by an
 * accepted duo or any tested way out, must stop the timers. Each test and each data row gets a new
 * environment and lobby, so times count from the opening.
 */
#include "Events/customevent.h"
#include "testenv.h"
#include "views/login.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The count is an element of its own, separate from the two connecte entries, so rows can spoil
// one and leave the other intact.
const QByteArray connectes = R"(<?xml version="1.0"?><dialoguedirect>
<reponseconnectes><nbreconnectes>2</nbreconnectes></reponseconnectes>
<connecte><pseudo>Paul</pseudo><photo>http://h/p.jpg</photo><region>Bretagne</region><genre>1</genre></connecte>
<connecte><pseudo>Zoe</pseudo><photo>http://h/z.jpg</photo><region>Alsace</region><genre>2</genre></connecte>
</dialoguedirect>)";

// Skips the first requests, which a test has already compared, so that the rest can be checked in
// order.
QStringList lobbyNames(const FakeTransport &net, qsizetype from)
{
    return net.names().mid(from);
}

} // namespace

class TestLobby : public QObject {
    Q_OBJECT

    TestEnv *env = nullptr;
    // Both pointers belong to the test and are valid only between init and cleanup.
    login *lobby = nullptr;

    void openLobby()
    {
        // The lobby is opened over the sign-in screen, as after a sign-in.
        ScreenStack::instance().open(u"pagelogin"_s);
        // The sign-in screen below is where the back key leads in waysOut.
        lobby = env->open<login>(u"login"_s);
    }

private Q_SLOTS:
    // QtTest calls this before every test function and every data row.
    void init()
    {
        env = new TestEnv;
        openLobby();
    }
    void cleanup()
    {
        // The lobby goes first because it was opened through env and uses its transport and clock.
        delete lobby;
        delete env;
    }

    void requestScheduleOverTheFirstSeconds()
    {
        QCOMPARE(env->net->names(), QStringList { u"dialoguedirect"_s });
        QVERIFY(lobby->listeconnectes()->count() == 0 && !lobby->listeconnectes()->isLoaded());
        // One millisecond short of the first tick nothing may be sent yet, which pins the interval
        // at 1000 ms.
        env->clock->advance(999);
        QCOMPARE(env->net->names().size(), 1);
        env->clock->advance(1);
        QCOMPARE(lobbyNames(*env->net, 1), QStringList { u"duoaccepte"_s });
        QVERIFY(lobby->duoWatchPending());
        // The duo request stays unanswered: no second one, the other two go on every 2000 ms.
        env->clock->advance(4000);
        // Time is now 5000 ms, so the slower pair has fired at 2000 and 4000. The duo ticks at
        // 2000 to 5000 sent nothing, because the first request was still pending.
        QCOMPARE(lobbyNames(*env->net, 2),
            (QStringList {
                u"deconnexion"_s, u"nbremessages"_s, u"deconnexion"_s, u"nbremessages"_s }));
        QCOMPARE(
            env->net->last(u"nbremessages"_s)->request.operation.path, u"login/nbremessages"_s);
        QVERIFY(env->net->reply(u"duoaccepte"_s, R"({"duoaccepte":0})"));
        QVERIFY(!lobby->duoWatchPending());
        // At 6000 ms the slower pair fires too, so the duo requests are counted by name.
        env->clock->advance(1000);
        QCOMPARE(env->net->count(u"duoaccepte"_s), 2);
    }

    // The watch allows one duo request at a time, so any ending has to release it, or it would
    // never ask again. Both a failure and an unreadable answer do so here, with requests at 1000,
    // 2000 and 3000 ms.
    void failedDuoRequestFreesTheWatch()
    {
        env->clock->advance(1000);
        QVERIFY(env->net->fail(u"duoaccepte"_s)); // deadline passed or server refused
        QVERIFY(!lobby->duoWatchPending());
        env->clock->advance(1000);
        QCOMPARE(env->net->count(u"duoaccepte"_s), 2);
        QVERIFY(lobby->duoWatchPending());
        QVERIFY(env->net->reply(u"duoaccepte"_s, "not json"));
        QVERIFY(!lobby->duoWatchPending());
        env->clock->advance(1000);
        QCOMPARE(env->net->count(u"duoaccepte"_s), 3);
    }

    // The value 2 must be understood both as a number and as text.
    void acceptedDuoOpensDuoareaOnce_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("number 2") << R"({"duoaccepte":2,"destinataire":"Paul"})"_ba;
        QTest::newRow("text 2") << R"({"duoaccepte":"2","destinataire":"Paul"})"_ba;
    }
    void acceptedDuoOpensDuoareaOnce()
    {
        QFETCH(QByteArray, result);
        env->clock->advance(1000);
        const int depth = ScreenStack::instance().depth();
        QVERIFY(env->net->reply(u"duoaccepte"_s, result));
        QCOMPARE(ScreenStack::instance().currentKind(), u"duoarea"_s);
        // The duo screen is put on top of the lobby, which stays beneath it but is no longer live.
        QCOMPARE(ScreenStack::instance().depth(), depth + 1);
        QCOMPARE(ScreenStack::instance().currentData().value(u"destinataire"_s), u"Paul"_s);
        QVERIFY(!lobby->isLive());
        const qsizetype sent = env->net->sent().size();
        // 10000 ms would otherwise hold ten duo ticks and five of each slower request.
        env->clock->advance(10000);
        QCOMPARE(env->net->sent().size(), sent); // all three timers stopped
        QCOMPARE(env->clock->activeTimers(), 0);
    }

    // Only 2 accepts a duo. Any other value, or none, leaves the lobby open and live.
    void otherDuoAnswersOpenNothing_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("1") << R"({"duoaccepte":1})"_ba;
        QTest::newRow("0") << R"({"duoaccepte":0})"_ba;
        QTest::newRow("absent") << R"({"destinataire":"Paul"})"_ba;
    }
    void otherDuoAnswersOpenNothing()
    {
        QFETCH(QByteArray, result);
        env->clock->advance(1000);
        QVERIFY(env->net->reply(u"duoaccepte"_s, result));
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        QVERIFY(lobby->isLive());
    }

    // The count comes from nbreconnectes and not from the number of entries: when it is absent or
    // not a number it is 0, while both members are still listed. Malformed XML gives neither.
    void connectedMembers_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("two members") << connectes << 2 << 2;
        QByteArray noCount = connectes;
        noCount.replace("<nbreconnectes>2</nbreconnectes>", "");
        QTest::newRow("count absent") << noCount << 0 << 2;
        QByteArray word = connectes;
        word.replace("<nbreconnectes>2<", "<nbreconnectes>deux<");
        QTest::newRow("count not a number") << word << 0 << 2;
        QTest::newRow("malformed") << "<dialoguedirect><connecte>"_ba << 0 << 0;
    }
    void connectedMembers()
    {
        QFETCH(QByteArray, result);
        QFETCH(int, count);
        QFETCH(int, rows);
        QVERIFY(env->net->reply(u"dialoguedirect"_s, result));
        QCOMPARE(lobby->nbreconnectes(), count);
        // The list counts as loaded even when the answer was malformed, so the screen does not
        // keep waiting.
        QVERIFY(lobby->listeconnectes()->isLoaded());
        QCOMPARE(lobby->listeconnectes()->count(), rows);
        if (rows) {
            const Record zoe = lobby->listeconnectes()->rows().at(1);
            QCOMPARE(zoe.value(u"pseudo"_s), u"Zoe"_s);
            QCOMPARE(zoe.value(u"photo"_s), u"http://h/z.jpg"_s);
            QCOMPARE(zoe.value(u"region"_s), u"Alsace"_s);
            QCOMPARE(zoe.value(u"genre"_s), u"2"_s);
        }
        env->clock->advance(10000);
        QCOMPARE(env->net->count(u"dialoguedirect"_s), 1); // loaded once per visit
    }

    void failedListIsEmptyNotLoading()
    {
        QVERIFY(env->net->fail(u"dialoguedirect"_s));
        // A failure ends the loading as well, so isFailed() is what tells it from an empty lobby.
        QVERIFY(lobby->listeconnectes()->isLoaded());
        QVERIFY(lobby->listeconnectes()->isFailed()); // not "nobody is connected"
        QCOMPARE(lobby->listeconnectes()->count(), 0);
        QCOMPARE(lobby->nbreconnectes(), 0);
        // A pull to refresh asks again; its answer replaces the notice.
        lobby->recharger();
        QCOMPARE(env->net->count(u"dialoguedirect"_s), 2);
        QVERIFY(env->net->reply(u"dialoguedirect"_s,
            "<dialoguedirect><reponseconnectes><nbreconnectes>1</nbreconnectes>"
            "</reponseconnectes><connecte><pseudo>Zoe</pseudo></connecte></dialoguedirect>"));
        QVERIFY(!lobby->listeconnectes()->isFailed());
        QCOMPARE(lobby->listeconnectes()->count(), 1);
        QCOMPARE(lobby->nbreconnectes(), 1);
    }

    void messageCount()
    {
        // The first request goes out only at the 2000 ms tick, so there is nothing to show before
        // it.
        QCOMPARE(lobby->nombredemesmessages(), QString()); // empty for the first 2000 ms
        env->clock->advance(2000);
        QVERIFY(env->net->reply(u"nbremessages"_s, R"({"nombremessage":4})"));
        QCOMPARE(lobby->nombredemesmessages(), u"4"_s);
        env->clock->advance(2000);
        // An answer without the field clears the count instead of keeping the old 4.
        QVERIFY(env->net->reply(u"nbremessages"_s, R"({})"));
        QCOMPARE(lobby->nombredemesmessages(), QString());
    }

    // The two click events come from the member list and hand the clicked row to the next screen;
    // the other ways out pass no data.
    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withRow");
        QTest::newRow("menu button") << u"retourmenu"_s << u"menu"_s << false;
        QTest::newRow("messages button") << u"pagedirectlive"_s << u"messagedirectlive"_s << false;
        QTest::newRow("click_contact") << CustomEvent::CLICK_CONTACT << u"contact"_s << true;
        QTest::newRow("click_profil") << CustomEvent::CLICK_PROFIL << u"voirprofil"_s << true;
        QTest::newRow("back key") << u"back"_s << u"pagelogin"_s << false;
    }
    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(QString, kind);
        QFETCH(bool, withRow);
        const Record row { { u"pseudo"_s, u"Paul"_s }, { u"genre"_s, u"1"_s } };
        // At 1500 ms the duo request of the first tick is pending and nothing else is due before
        // 2000, so leaving now has a request to drop.
        env->clock->advance(1500);
        if (way == "back"_L1)
            ScreenStack::instance().back();
        else if (withRow)
            lobby->onListEvent(way, row);
        else
            QVERIFY(QMetaObject::invokeMethod(lobby, way.toUtf8().constData()));
        QCOMPARE(ScreenStack::instance().currentKind(), kind);
        QCOMPARE(ScreenStack::instance().currentData(), withRow ? row : Record());
        const qsizetype sent = env->net->sent().size();
        env->clock->advance(10000);
        QCOMPARE(env->net->sent().size(), sent); // no lobby timer runs any more
        QVERIFY(env->net->last(u"duoaccepte"_s)->aborted()); // its pending watch dropped
    }
};

QTEST_MAIN(TestLobby)
#include "tst_lobby.moc"
