/*
 * Drives the chat room screen with a network, a media link and a clock that the test controls, and
 * checks what it sends, plays and shows. Each test builds a Room, which opens the screen; the test
 * then lets the video connection succeed or refuses it, picks members and touches slots. Polled
 * data arrives by advancing the clock by one poll period and answering the request that this
 * produced. The network and media records are the main evidence: they grow in order, so tests
 * clear them, copy them or look at their tail to isolate one step.
 */
#include "Events/customevent.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/chatroom2.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The two texts differ only in their spacing and are compared exactly, so neither can stand for
// the other.
const QString instructions1
    = u"Pour voir un  \n correspondant cliquer  \n sur  son pseudo  \n  a gauche  puis  \n  "
      "cliquer ici"_s;
const QString instructions2
    = u"Pour voir un  \n correspondant cliquer  \n sur  son pseudo \n  a   gauche  puis \n "
      "cliquer ici"_s;

/// The room opened from the menu, as Lea.
struct Room {
    // Declared before the screen so that it is destroyed after it: the screen can still reach the
    // network, media and clock while it goes away.
    TestEnv env;
    std::unique_ptr<chatroom2> screen;

    // The pseudo is set before the screen opens, since the member's own stream is published under
    // it. The menu goes underneath to give the back key a screen to return to.
    Room()
    {
        sessionpseudo::instance().setPseudo(u"Lea"_s);
        ScreenStack::instance().open(u"menu"_s);
        screen.reset(env.open<chatroom2>(u"chatroom2"_s));
    }
    // Drops the requests sent so far, including the camoupascam that success triggers, so tests
    // count from zero. The media log is kept and still begins with the connection.
    void connect()
    {
        env.media->last()->succeed();
        env.net->clear();
    }
    // Sends the event of a press on a contact. It only chooses the member; tonton1() or tonton()
    // then plays the stream.
    void pick(const QString &pseudo)
    {
        screen->onListEvent(CustomEvent::CLICK_CONTACT, { { u"pseudo"_s, pseudo } });
    }
    /// Answers the request of the last tick of that poll.
    void answer(const QString &name, int periodMs, const QByteArray &body)
    {
        // The period has to be that poll's own: 3000 for recuperationpseudo, 2000 for
        // recuperationmessages, 5000 for quelpseudomematte. With a shorter one there may be no
        // request to answer.
        env.clock->advance(periodMs);
        QVERIFY(env.net->reply(name, body));
    }
};

} // namespace

class TestChatroom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingAndSchedule()
    {
        Room room;
        QCOMPARE(room.env.net->names(), QStringList { u"insertionpseudodanschatroom"_s });
        QCOMPARE(room.env.media->log,
            QStringList { u"connect rtmp://127.0.0.1/mivra/enregistrements"_s });
        QCOMPARE(room.screen->textlabeluic(), instructions1);
        QCOMPARE(room.screen->textlabeluid(), instructions2);
        // Both slots start with this name and keep it until a member is played in them.
        QCOMPARE(room.screen->mattepseudovideo1(), u"ted"_s);
        QCOMPARE(room.screen->mattepseudovideo2(), u"ted"_s);

        // Nothing is polled at opening; each timer's first request is one period later.
        const QString P = u"recuperationpseudo"_s, M = u"recuperationmessages"_s,
                      W = u"quelpseudomematte"_s, H = u"deconnexion"_s;
        // Entry n - 1 holds what second n sends: P every 3 seconds, M and H every 2, W every 5.
        // Second 6 therefore has P, M and H, second 10 has M, H and W, and seconds 1, 7 and 11
        // have nothing.
        const QList<QStringList> expected { {}, { M, H }, { P }, { M, H }, { W }, { P, M, H }, {},
            { M, H }, { P }, { M, H, W }, {}, { P, M, H } };
        room.env.net->clear();
        for (int second = 1; second <= 12; ++second) {
            room.env.clock->advance(1000);
            QStringList sent = room.env.net->names();
            room.env.net->clear();
            // Both sides are sorted because the order of timers that fall in the same second is
            // not part of the check.
            sent.sort();
            QStringList want = expected[second - 1];
            want.sort();
            QCOMPARE(sent, want);
        }
        // The connection never succeeded: camoupascam is never sent.
    }

    void cameraOrNone_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::newRow("camera") << true;
        QTest::newRow("no camera") << false;
    }
    void cameraOrNone()
    {
        QFETCH(bool, camera);
        Room room;
        // Changed after the screen opened but before the link succeeds, so the test also fixes
        // that the camera is looked for at connection time.
        room.env.media->camera = camera;
        room.env.net->clear();
        room.env.media->last()->succeed();
        // Skips the connection entry, which is always first. Without a camera nothing is
        // published, yet camoupascam is still sent, with cam at 0.
        QCOMPARE(
            room.env.media->log.mid(1), camera ? QStringList { u"publish Lea"_s } : QStringList {});
        QCOMPARE(room.env.net->names(), QStringList { u"camoupascam"_s });
        const QString cam = camera ? u"1"_s : u"0"_s;
        QCOMPARE(room.env.net->param(room.env.net->sent().first(), u"cam"_s), cam);
        QCOMPARE(room.screen->cam(), cam);
        // The slots still play other members' streams.
        room.pick(u"Paul"_s);
        room.screen->tonton1();
        QCOMPARE(room.env.media->log.last(), u"play Paul nosound 320x240"_s);
    }

    void presenceList()
    {
        Room room;
        // The second member sits inside a groupe element: entries are found at either depth and
        // listed in document order.
        room.answer(u"recuperationpseudo"_s, 3000,
            "<chatroom><reponse><pseudo>Paul</pseudo><photo>http://x/p.jpg</photo></reponse>"
            "<groupe><reponse><pseudo>Zoe</pseudo><photo>http://x/z.jpg</photo></reponse>"
            "</groupe></chatroom>");
        const QList<Record> rows = room.screen->listee()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(u"pseudo"_s), u"Paul"_s);
        QCOMPARE(rows[1].value(u"pseudo"_s), u"Zoe"_s);
        QCOMPARE(rows[1].value(u"photo"_s), u"http://x/z.jpg"_s);
    }

    void messageBoard()
    {
        Room room;
        // Each line is the pseudo, " :" and the message as received. Zoe's message begins with a
        // space, hence "Zoe : ", and its markup is kept.
        const QString board = u"Paul :salut\nZoe : <b>ça va</b>\n"_s;
        const struct {
            QByteArray answer;
            QString shown;
        } steps[] = {
            { "[]", {} },
            { R"([{"pseudo":"Paul","message":"salut"},{"pseudo":"Zoe","message":" <b>ça va</b>"}])",
                board },
            { "[]", board }, // an empty list leaves the board
            { R"({"pseudo":"Paul","message":"x"})", board },
            { "erreur", board },
        };
        // One room serves all the steps, so each answer meets the board left by the one before.
        // Only a non-empty array changes it; a lone object or text that is not JSON does not.
        for (const auto &step : steps) {
            room.answer(u"recuperationmessages"_s, 2000, step.answer);
            QCOMPARE(room.screen->areatext(), step.shown);
        }
    }

    void sendingAMessage()
    {
        Room room;
        room.env.net->clear();
        // With an empty input field nothing is sent.
        room.screen->envoimessage();
        QVERIFY(room.env.net->names().isEmpty());
        room.screen->setTextinput(u"bonjour à tous"_s);
        room.screen->envoimessage();
        QCOMPARE(room.env.net->names(), QStringList { u"jenvoimonmessage"_s });
        QCOMPARE(
            room.env.net->param(room.env.net->sent().first(), u"message"_s), u"bonjour à tous"_s);
        QVERIFY(room.screen->textinput().isEmpty());
        // The sent message is not written on the board at once; the board is filled by the
        // recuperationmessages poll.
        QVERIFY(room.screen->areatext().isEmpty());
    }

    // Slot 1 is tonton1(), uiC, cam1 and mattepseudovideo1(); slot 2 is tonton(), uiD, cam2 and
    // mattepseudovideo2(). Both use the same picked member, but each keeps its own stream.
    void viewingSlots()
    {
        Room room;
        room.connect();
        const QStringList opened = room.env.media->log;
        // No member picked yet (a profile event picks nobody): touching a slot does nothing.
        room.screen->onListEvent(CustomEvent::CLICK_PROFIL, { { u"pseudo"_s, u"Max"_s } });
        room.screen->tonton1();
        room.screen->tonton();
        QVERIFY(room.env.net->names().isEmpty());
        QCOMPARE(room.env.media->log, opened);

        room.pick(u"Paul"_s);
        QVERIFY(room.env.net->names().isEmpty()); // picking shows nothing by itself
        // The size requested for a stream is that of its area at the moment of the touch, hence
        // 200x150 in the play entry below, while slot 1 stays at 320x240.
        room.screen->uiD()->setSize({ 200, 150 });
        room.screen->tonton();
        QCOMPARE(room.env.net->names(), QStringList { u"ilaunecamoupas"_s });
        const auto &asked = room.env.net->sent().first();
        QCOMPARE(room.env.net->param(asked, u"infocam"_s), u"cam2"_s);
        QCOMPARE(room.env.net->param(asked, u"pseudo"_s), u"Paul"_s);
        QCOMPARE(room.screen->infocam(), u"cam2"_s);
        QCOMPARE(room.env.media->log.last(), u"play Paul nosound 200x150"_s);
        QCOMPARE(room.screen->mattepseudovideo2(), u"Paul"_s);
        QCOMPARE(room.screen->mattepseudovideo1(), u"ted"_s);

        // Slot 1 shows Paul, then Zoe replaces him: his video leaves the area, then his stream
        // closes, before hers plays.
        room.screen->tonton1();
        QCOMPARE(room.screen->infocam(), u"cam1"_s);
        // The slot must really have a picture here, or its absence after the change of member
        // would prove nothing.
        room.env.media->stream(u"play Paul nosound 320x240"_s)->setShowing(true);
        QVERIFY(room.screen->uiC()->hasPicture());
        bool removedFirst = false;
        // The log gives the order of stream events but not the state of the area. The observer
        // looks at the area at the very moment Paul's stream closes.
        room.env.media->observer = [&](const QString &event) {
            if (event == u"close play Paul"_s)
                removedFirst = !room.screen->uiC()->hasStream();
        };
        room.pick(u"Zoe"_s);
        room.screen->tonton1();
        QCOMPARE(room.env.media->log.mid(room.env.media->log.size() - 2),
            QStringList({ u"close play Paul"_s, u"play Zoe nosound 320x240"_s }));
        QVERIFY(removedFirst);
        QVERIFY(!room.screen->uiC()->hasPicture());
        QCOMPARE(room.screen->mattepseudovideo1(), u"Zoe"_s);
        // Slot 2 still plays Paul.
        QVERIFY(!room.env.media->stream(u"play Paul nosound 200x150"_s)->isClosed());
    }

    // A refused link: both slots say why, and touching one keeps saying so.
    void refusedConnection()
    {
        Room room;
        const QString notice = u"Connexion vidéo non chiffrée refusée"_s;
        room.env.media->last()->refuse(notice);
        QCOMPARE(room.screen->uiC()->notice(), notice);
        QCOMPARE(room.screen->uiD()->notice(), notice);
        room.pick(u"Paul"_s);
        room.screen->tonton();
        QCOMPARE(room.screen->uiD()->notice(), notice);
        QVERIFY(!room.screen->uiD()->hasStream());
        // Touching a slot after the refusal does not open a second connection.
        QCOMPARE(room.env.media->log.count(u"connect rtmp://127.0.0.1/mivra/enregistrements"_s), 1);
    }

    void captions_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("uic");
        QTest::addColumn<QString>("uid");
        // The slots' captions differ in spacing, so each answer needs two expected texts. Only 1,
        // as number or text, means a webcam that is switched off; 0, 2 and a missing field all
        // mean no webcam.
        const QString on1 = u"Zoe \n n'a pas activé \n sa webcam"_s;
        const QString on2 = u"Zoe\n n'a pas activé \n sa webcam"_s;
        const QString none1 = u"Zoe \n  n'a pas de \n webcam"_s;
        const QString none2 = u"Zoe\n n'a pas de \n webcam"_s;
        QTest::newRow("1") << QByteArray(R"({"ligne":1})") << on1 << on2;
        QTest::newRow("text 1") << QByteArray(R"({"ligne":"1"})") << on1 << on2;
        QTest::newRow("0") << QByteArray(R"({"ligne":0})") << none1 << none2;
        QTest::newRow("2") << QByteArray(R"({"ligne":2})") << none1 << none2;
        QTest::newRow("absent") << QByteArray("{}") << none1 << none2;
    }
    void captions()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, uic);
        QFETCH(QString, uid);
        Room room;
        room.connect();
        room.pick(u"Paul"_s);
        room.screen->tonton();
        // Both captions name the member picked last, whichever slot was touched.
        room.pick(u"Zoe"_s);
        // The request was made for Paul, but the captions are built when the answer arrives, and
        // by then Zoe is the member picked.
        QVERIFY(room.env.net->reply(u"ilaunecamoupas"_s, answer));
        QCOMPARE(room.screen->textlabeluic(), uic);
        QCOMPARE(room.screen->textlabeluid(), uid);
    }

    // The count follows every answer, and anything but a filled array counts as nobody. The panel
    // changes only with a filled array, so it may still list Paul and Zoe while the count says
    // nobody.
    void watchers()
    {
        Room room;
        const QString nobody = u"Personne ne vous matte pour l'instant"_s;
        const struct {
            QByteArray answer;
            QString count;
            QString panel;
        } steps[] = {
            { R"([{"pseudo":"Paul"}])", u"1 Personnes te mattent clique ici \n pour voir"_s,
                u"Paul\n"_s },
            { R"([{"pseudo":"Paul"},{"pseudo":"Zoe"}])",
                u"2 Personnes te mattent clique ici \n pour voir"_s, u"Paul\nZoe\n"_s },
            { "[]", nobody, u"Paul\nZoe\n"_s }, // the panel keeps the last watchers
            { R"({"pseudo":"Max"})", nobody, u"Paul\nZoe\n"_s },
        };
        for (const auto &step : steps) {
            room.answer(u"quelpseudomematte"_s, 5000, step.answer);
            QCOMPARE(room.screen->nbredepersonnesquimematte(), step.count);
            QCOMPARE(room.screen->quitumatte(), step.panel);
        }
    }

    void panelSwitching()
    {
        Room room;
        room.connect();
        room.pick(u"Paul"_s);
        room.screen->tonton1();
        const QStringList media = room.env.media->log;
        room.screen->essai();
        QVERIFY(room.screen->quimematte());
        room.screen->retourchat();
        QVERIFY(!room.screen->quimematte());
        room.screen->essai();
        QVERIFY(room.screen->quimematte());
        // Opening and closing the panel must neither close the stream being watched nor play it
        // again.
        QCOMPARE(room.env.media->log, media);
        room.env.clock->advance(3000);
        // The presence poll goes on while the panel is open: 3 seconds give exactly one request.
        QCOMPARE(room.env.net->count(u"recuperationpseudo"_s), 1);
    }

    // A watched member's pictures stop: the slot tries again while the member is in the room,
    // and stops, saying there is no picture, once the member has left it.
    void watchedMemberLeaves()
    {
        Room room;
        room.connect();
        room.pick(u"Paul"_s);
        room.screen->tonton1();
        const QString played = u"play Paul nosound 320x240"_s;
        // The stream shows a picture and then stops, which the slot reports as a lost connection
        // and not as a missing picture.
        room.env.media->stream(played)->setShowing(true);
        room.env.media->stream(played)->stop();
        const QString lost = u"Connexion vidéo perdue, reconnexion…"_s;
        QCOMPARE(room.screen->uiC()->notice(), lost);
        const QByteArray paulThere
            = "<c><reponse><pseudo>Paul</pseudo><photo>http://x/p.jpg</photo></reponse></c>";
        // Paul is still listed, so the slot keeps its stream and goes on trying.
        room.answer(u"recuperationpseudo"_s, 3000, paulThere);
        QCOMPARE(room.screen->uiC()->notice(), lost);
        QVERIFY(room.screen->uiC()->hasStream());

        room.answer(u"recuperationpseudo"_s, 3000,
            "<c><reponse><pseudo>Zoe</pseudo><photo>http://x/z.jpg</photo></reponse></c>");
        QCOMPARE(room.screen->uiC()->notice(), u"Aucune image pour l'instant"_s);
        QVERIFY(!room.screen->uiC()->hasStream());
        // Counted after the slot has given up. The 10 seconds that follow leave ample time for
        // another try, and the number must not move.
        const qsizetype plays = room.env.media->log.count(played);
        room.env.clock->advance(10'000);
        QCOMPARE(room.env.media->log.count(played), plays);
    }

    void leaving_data()
    {
        QTest::addColumn<bool>("backKey");
        QTest::newRow("back control") << false;
        QTest::newRow("back key") << true;
    }
    void leaving()
    {
        QFETCH(bool, backKey);
        Room room;
        room.connect();
        room.pick(u"Paul"_s);
        room.screen->tonton();
        room.env.net->clear();
        // The two ways out differ in depth: the back key removes the room from the stack, while
        // retour() puts a new menu on top of it.
        const int depth = ScreenStack::instance().depth();
        bool leftFirst = false;
        room.env.media->observer = [&](const QString &event) {
            // The request to leave the room must already be sent when the member's own stream
            // closes.
            if (event == u"close publish Lea"_s)
                leftFirst = room.env.net->count(u"effacerpseudoduchatroom"_s) == 1;
        };
        backKey ? ScreenStack::instance().back() : room.screen->retour();

        QCOMPARE(room.env.net->names(), QStringList { u"effacerpseudoduchatroom"_s });
        // The request has to outlive the screen that sent it, or the member would stay listed in
        // the room.
        QVERIFY(!room.env.net->sent().first().aborted());
        QVERIFY(leftFirst);
        // Own stream first, then the watched one, and the connection last, since both streams run
        // over it.
        QCOMPARE(room.env.media->log.mid(room.env.media->log.size() - 3),
            QStringList({ u"close publish Lea"_s, u"close play Paul"_s, u"close connection"_s }));
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        QCOMPARE(ScreenStack::instance().depth(), backKey ? depth - 1 : depth + 1);
        QVERIFY(ScreenStack::instance().currentData().isEmpty());
        // Twelve seconds would cover several rounds of every poll, so a timer that survived the
        // screen would add a request here. The timer count below also catches one that runs
        // without sending.
        room.env.clock->advance(12000);
        QCOMPARE(room.env.net->names(), QStringList { u"effacerpseudoduchatroom"_s });
        QCOMPARE(room.env.clock->activeTimers(), 0);
    }
};

QTEST_MAIN(TestChatroom)
#include "tst_chatroom.moc"
