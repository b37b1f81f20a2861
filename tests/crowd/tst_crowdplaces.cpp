// A crowd member on a fake transport and a virtual clock: in the chat room, with its mail,
// with visits and crushes; and the table it follows.
#include "rig.h"

#include <QTest>

// The slots that play a member each build their own Rig, so no state passes from one case to the
// next. Such a case moves the virtual clock until a request is due, hands that request the
// server's text through rig.answer(), then checks how often an operation went out and with which
// parameters. The table slots need neither clock nor transport and only parse JSON.
class TestCrowdPlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void room()
    {
        Behaviour b = quick(u"Camille"_s);
        b.room = true;
        // Both ends of the span are equal, which leaves nothing to chance: the advances of 3000
        // and 1000 ms below add up to the 4000 ms at which the message is expected.
        b.boardEvery = { 4000, 4000 };
        Rig rig(b);
        QCOMPARE(rig.net->count(u"insertionpseudodanschatroom"_s), 1);
        QCOMPARE(rig.param(u"camoupascam"_s, u"cam"_s), u"0"_s); // no camera without media
        rig.clock.advance(3000);
        rig.answer(u"recuperationpseudo"_s,
            "<chatroom><reponse><pseudo>Camille</pseudo></reponse>"
            "<reponse><pseudo>Paul</pseudo></reponse></chatroom>");
        rig.clock.advance(1000);
        QCOMPARE(rig.param(u"jenvoimonmessage"_s, u"message"_s), u"Bonsoir le salon"_s);
        QCOMPARE(rig.net->count(u"ilaunecamoupas"_s), 0); // nobody to watch but the crowd
        rig.clock.advance(2000);
        // Zoe takes Paul's place in the list. She is the first name that is neither the member nor
        // of the crowd, so from here on there is a camera to ask about.
        rig.answer(u"recuperationpseudo"_s,
            "<chatroom><reponse><pseudo>Camille</pseudo></reponse>"
            "<reponse><pseudo>Zoe</pseudo></reponse></chatroom>");
        rig.clock.advance(500);
        QCOMPARE(rig.param(u"ilaunecamoupas"_s, u"pseudo"_s), u"Zoe"_s);
        QCOMPARE(rig.param(u"ilaunecamoupas"_s, u"infocam"_s), u"cam1"_s);
        QCOMPARE(rig.net->count(u"ilaunecamoupas"_s), 1);
        // The clock does not move between this call and the two checks, so leaving the room and
        // signing off must both be sent from within stop() itself.
        rig.member->stop([] {});
        QCOMPARE(rig.net->count(u"effacerpseudoduchatroom"_s), 1);
        QCOMPARE(rig.net->count(u"coupure"_s), 1);
    }

    /// The media server goes away under a room member: she connects again every second until
    /// it answers, then publishes and watches again; once she has left, she connects no more.
    void mediaLost()
    {
        Behaviour b = quick(u"Camille"_s);
        b.room = true;
        FakeMedia media;
        Rig rig(b, 1, &media);
        media.last()->succeed();
        rig.clock.advance(3000);
        rig.answer(u"recuperationpseudo"_s,
            "<chatroom><reponse><pseudo>Zoe</pseudo></reponse></chatroom>");
        rig.clock.advance(500);
        const QStringList streams { u"publish Camille"_s, u"play Zoe nosound 160x120"_s };
        // mid(1) leaves out the entry logged first, before the two streams. The order matters as
        // well: her own stream is published before Zoe's is played.
        QCOMPARE(media.log.mid(1), streams);
        media.log.clear();
        // The camera's stream and the connection both break: one new connection.
        FakeMediaLink *old = media.last();
        Q_EMIT media.stream(u"publish Camille"_s)->stopped();
        Q_EMIT old->lost();
        QCOMPARE(media.log,
            QStringList(
                { u"close publish Camille"_s, u"close play Zoe"_s, u"close connection"_s }));
        media.log.clear();
        const QStringList connect { u"connect rtmp://media"_s };
        // Advancing 999 ms and then 1 ms pins the wait to exactly one second: nothing may happen
        // before it is over, and the connection must be asked for as it ends.
        rig.clock.advance(999);
        QVERIFY(media.log.isEmpty());
        rig.clock.advance(1);
        QCOMPARE(media.log, connect);
        Q_EMIT media.last()->lost(); // still down
        rig.clock.advance(1000);
        // The log was not cleared after the first attempt, so the expected list starts with that
        // attempt, then has the lost link closed and a second attempt one second later.
        QCOMPARE(media.log, connect + QStringList { u"close connection"_s } + connect);
        media.log.clear();
        media.last()->succeed();
        QCOMPARE(media.log, streams);
        // Two connections have succeeded and the total is 2, so the attempt lost in between must
        // not announce a camera.
        QCOMPARE(rig.net->count(u"camoupascam"_s), 2);
        QCOMPARE(rig.param(u"camoupascam"_s, u"cam"_s), u"1"_s);

        rig.member->stop([] {});
        // Cleared after stop(), because leaving may itself log closed streams. What counts is that
        // the five seconds after the loss, five times the retry wait, add nothing.
        media.log.clear();
        Q_EMIT media.last()->lost();
        rig.clock.advance(5000);
        QVERIFY(media.log.isEmpty());
    }

    // Follows one letter through its whole chain: the count, the list, the reading, the reply a
    // little later and the deletion. Each step is sent only after the step before it was answered,
    // so the answers must be given in this order.
    void mail()
    {
        Behaviour b = quick();
        b.mailPollMs = 5000;
        Rig rig(b);
        rig.clock.advance(5000);
        rig.answer(u"nombremessagesbal"_s, R"({"nbremessages":2})");
        rig.answer(u"recupmessage"_s,
            R"([{"auteur":"Zoe","indice":"31","numero":"5"},{"auteur":"Paul","indice":"32"}])");
        QCOMPARE(rig.param(u"infomessage"_s, u"indice"_s), u"31"_s);
        rig.answer(u"infomessage"_s, R"({"message":"Bonjour","photoa":""})");
        rig.clock.advance(1000);
        QCOMPARE(rig.param(u"repondrebals"_s, u"pseudo"_s), u"Zoe"_s);
        QCOMPARE(rig.param(u"repondrebals"_s, u"indice"_s), u"31"_s);
        QCOMPARE(rig.param(u"repondrebals"_s, u"repmessage"_s), u"Merci Zoe"_s);
        // The letter is still there while the reply is under way. Deleting it earlier would lose
        // it if the reply then failed, so the deletion must wait for the answer given on the next
        // line.
        QCOMPARE(rig.net->count(u"supprimermessage"_s), 0);
        rig.answer(u"repondrebals"_s, R"({"ok":1})");
        QCOMPARE(rig.param(u"supprimermessage"_s, u"indice"_s), u"31"_s);
        // 32 is the number of Paul's letter. No request may carry it, which shows at once that his
        // letter was neither read, answered nor deleted.
        QVERIFY(!rig.anyParam(u"32"_s));
    }

    void visitsAndCrushes()
    {
        Behaviour b = quick();
        // A chance of 1 makes both draws certain, so the counts below are exact and do not depend
        // on the seed.
        b.visitChance = b.crushBackChance = 1;
        b.interestPollMs = 10000;
        Rig rig(b);
        // What was there before the member came is not answered.
        rig.clock.advance(10000);
        // The first answer only sets the starting point: Max's row is remembered as already there,
        // and it comes again in the next answer to show that it stays unanswered.
        rig.answer(u"coupdefoudre"_s,
            R"([{"pseudovisiteur":"Max","datejour":"23/12/2026","heurejour":"19:40"}])");
        QCOMPARE(rig.net->count(u"requetecoupdecoeur"_s), 0);
        QCOMPARE(rig.net->count(u"recupprofil"_s), 0);
        // A new visit gets a crush and a visit back; Paul, of the crowd, gets neither.
        rig.clock.advance(10000);
        rig.answer(u"coupdefoudre"_s,
            R"([{"pseudovisiteur":"Zoe","datejour":"24/12/2026","heurejour":"10:00"},
                {"pseudovisiteur":"Paul","datejour":"24/12/2026","heurejour":"10:00"},
                {"pseudovisiteur":"Max","datejour":"23/12/2026","heurejour":"19:40"}])");
        QCOMPARE(rig.net->count(u"requetecoupdecoeur"_s), 1);
        QCOMPARE(rig.param(u"requetecoupdecoeur"_s, u"pseudo"_s), u"Zoe"_s);
        QCOMPARE(rig.param(u"recupprofil"_s, u"pseudo"_s), u"Zoe"_s);
        QCOMPARE(
            rig.net->last(u"recupprofil"_s)->request.operation.path, u"voirprofil/recupprofil"_s);
        // Her later visit: no second crush; her live message: no second visit so soon.
        rig.clock.advance(10000);
        // The time is 10:05 instead of 10:00, so this row is a new visit and not the old one
        // listed again. The crush count must stay at 1 all the same, since Zoe has already had
        // hers.
        rig.answer(u"coupdefoudre"_s,
            R"([{"pseudovisiteur":"Zoe","datejour":"24/12/2026","heurejour":"10:05"}])");
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        rig.answer(u"messages"_s,
            "<messages><messagedirect><auteur>Zoe</auteur><message>Coucou</message>"
            "<indice>3</indice></messagedirect></messages>");
        QCOMPARE(rig.net->count(u"requetecoupdecoeur"_s), 1);
        QCOMPARE(rig.net->count(u"recupprofil"_s), 1);
    }

    // Each row breaks one rule of the table and gives the exact text expected. For a bad value the
    // text names the field alone, without the member or the section it stands in.
    void tableFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("a chance above 1")
            << QByteArray(R"({"members":[{"pseudo":"A","acceptChance":1.5}]})")
            << u"bad field acceptChance"_s;
        QTest::newRow("a span upside down")
            << QByteArray(R"({"members":[{"pseudo":"A","lineDelay":[5,1]}]})")
            << u"bad field lineDelay"_s;
        QTest::newRow("an unknown field")
            << QByteArray(R"({"defaults":{"speed":3},"members":[{"pseudo":"A"}]})")
            << u"bad field speed"_s;
        QTest::newRow("no phrase")
            << QByteArray(R"({"members":[{"pseudo":"A","answers":[]}]})") << u"bad field answers"_s;
        QTest::newRow("no pseudo")
            << QByteArray(R"({"members":[{"room":true}]})") << u"a member without a pseudo"_s;
        QTest::newRow("no members") << QByteArray(R"({"seed":3})") << u"no members"_s;
    }
    void tableFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString said;
        // Both halves matter: the result must be empty, and the reason must have been written to
        // the string passed in.
        QVERIFY(!CrowdTable::fromJson(json, &said));
        QCOMPARE(said, error);
    }

    void tableDefaults()
    {
        QString error;
        // Three layers meet here. A gives no answerDelay and takes 10 to 20 from the defaults, B's
        // own 1 to 2 wins over them, and the answers, named in neither place, come from the
        // built-in table.
        const auto table = CrowdTable::fromJson(R"({"seed":9,"defaults":{"answerDelay":[10,20],
            "board":["Salut"]},"members":[{"pseudo":"A"},{"pseudo":"B","room":true,
            "answerDelay":[1,2],"mark":"#00ff00"}]})",
            &error);
        // This check must stay ahead of the others: it leaves the slot when parsing failed, and
        // the lines below dereference the result.
        QVERIFY2(table, qPrintable(error));
        QCOMPARE(table->seed, 9u);
        QCOMPARE(table->members[0].answerDelay.maxMs, 20);
        QCOMPARE(table->members[1].answerDelay.maxMs, 2);
        QVERIFY(table->members[1].room && !table->members[0].room);
        QCOMPARE(table->members[1].phrases.board, QStringList { u"Salut"_s });
        QCOMPARE(table->members[1].mark, QColor(0, 255, 0));
        QVERIFY(!table->members[0].phrases.answers.isEmpty()); // kept from the built-in table
    }
};

QTEST_GUILESS_MAIN(TestCrowdPlaces)
#include "tst_crowdplaces.moc"
