// A crowd member on a fake transport and a virtual clock: what it answers, accepts, refuses
// and leaves alone, its duo from start to end, and the repeatability of its draws.
#include "rig.h"

#include <QTest>

namespace {

// One row for each way a message can be handled: a real message from Zoe (7), one from Paul of the
// crowd (8), a notice that a message was ignored (9) and a notice of a refused duo (10). The line
// break in Zoe's text is escaped, so it arrives as the characters of a br tag and not as an XML
// element.
const QByteArray fourRows
    = "<messages>"
      "<messagedirect><auteur>Zoe</auteur><message>Salut&lt;br&gt;ça va</message>"
      "<indice>7</indice></messagedirect>"
      "<messagedirect><auteur>Paul</auteur><message>Coucou</message>"
      "<indice>8</indice></messagedirect>"
      "<messagedirect><auteur>Max</auteur><message>a ignore votre message</message>"
      "<indice>9</indice></messagedirect>"
      "<messagedirect><auteur>Max</auteur>"
      "<message>Max a refuse votre demande de duo</message>"
      "<indice>10</indice></messagedirect></messages>";

// Builds a message list holding one duo request. A single arg call fills both places marked %1,
// the author and the name in the sentence.
QByteArray duoRequestFrom(const QString &auteur)
{
    return (u"<messages><messagedirect><auteur>%1</auteur><message>%1 vous a demande en duo"
            u"</message><indice>0</indice></messagedirect></messages>"_s)
        .arg(auteur)
        .toUtf8();
}

} // namespace

// Each test plays the server for one member: it advances the clock until the member's polls or
// delays come due, then answers the pending requests by name. An answer may set off the next
// request at once, so the order of advancing and answering is part of each scenario. The fixed
// delays of quick() make the moments exact; repeatable() uses the loaded table instead, to
// exercise the random draws.
class TestCrowdMember : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void liveMessages()
    {
        Rig rig(quick());
        rig.clock.advance(2000);
        rig.answer(u"nbremessages"_s, R"({"nombremessage":4})");
        QCOMPARE(rig.net->count(u"messages"_s), 1);
        rig.answer(u"messages"_s, fourRows);
        // Notices are cleared at once; the answer comes after the table's delay.
        QCOMPARE(rig.param(u"supprmess"_s, u"indice"_s), u"9"_s);
        // The two kinds of notice are cleared by different requests: an ignored message by
        // supprmess, a refused duo by effaceduo.
        QCOMPARE(rig.param(u"effaceduo"_s, u"indice"_s), u"10"_s);
        QCOMPARE(rig.net->count(u"arearepondrelive"_s), 0);
        // This is the whole answerDelay of quick(), fixed at 1000 ms, so the answer is due exactly
        // now.
        rig.clock.advance(1000);
        QCOMPARE(rig.param(u"arearepondrelive"_s, u"auteur"_s), u"Zoe"_s);
        QCOMPARE(rig.param(u"arearepondrelive"_s, u"indice"_s), u"7"_s);
        // The phrase and the heading of the quoted message go in one parameter, the quoted text in
        // the next, each ended by a line break or colon of its own.
        QCOMPARE(rig.param(u"arearepondrelive"_s, u"textearea"_s),
            u"Bien reçu Zoe<br>Message precedent de Zoe:"_s);
        QCOMPARE(rig.param(u"arearepondrelive"_s, u"messageprecedent"_s), u"Salut<br>ça va<br>"_s);
        for (const char *name : { "supprmess", "effaceduo" })
            rig.answer(QLatin1String(name), R"({"ok":1})");
        // A list asked for while the answer is on its way still holds the row: not answered
        // twice.
        rig.clock.advance(2000);
        rig.answer(u"nbremessages"_s, R"({"nombremessage":2})");
        QCOMPARE(rig.net->count(u"messages"_s), 2);
        rig.answer(u"arearepondrelive"_s, R"({"ok":1})");
        // Cutting the list before the first row by Max leaves Zoe's row and Paul's, so the row
        // already answered is seen again.
        rig.answer(u"messages"_s,
            fourRows.left(fourRows.indexOf("<messagedirect><auteur>Max")) + "</messages>");
        // Five times the answer delay, so a second answer would have gone out by now.
        rig.clock.advance(5000);
        QCOMPARE(rig.net->count(u"arearepondrelive"_s), 1);
        // Paul's row, of the crowd, stays as it is and is no reason to look at the list again.
        QVERIFY(!rig.anyParam(u"8"_s));
        // The one message counted is Paul's, already seen and left alone, so the list is not
        // fetched again for it, however often the count repeats.
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        rig.clock.advance(2000);
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        QCOMPARE(rig.net->count(u"messages"_s), 2);
        // A new row is.
        rig.clock.advance(2000);
        // Two messages are more than the one left alone, so the list is worth reading again.
        rig.answer(u"nbremessages"_s, R"({"nombremessage":2})");
        QCOMPARE(rig.net->count(u"messages"_s), 3);
    }

    void duoRequests_data()
    {
        QTest::addColumn<double>("acceptChance");
        // An empty body makes the test fail the request with a 409 refusal instead of answering
        // it.
        QTest::addColumn<QByteArray>("acceptation");
        QTest::addColumn<QStringList>("then");
        QTest::addColumn<bool>("inDuo");
        const QStringList accepted { u"acceptationduo"_s };
        QTest::newRow("accepted") << 1.0 << QByteArray(R"({"ok":1})") << accepted << true;
        // With a chance of 0 no acceptance is sent at all, so there is nothing for the test to
        // fail and the refusal stands alone.
        QTest::newRow("refused") << 0.0 << QByteArray() << QStringList { u"refusduo"_s } << false;
        // He went into another duo meanwhile: the request is refused, the member back home.
        QTest::newRow("too late") << 1.0 << QByteArray() << accepted + QStringList { u"refusduo"_s }
                                  << false;
    }
    void duoRequests()
    {
        QFETCH(double, acceptChance);
        QFETCH(QByteArray, acceptation);
        QFETCH(QStringList, then);
        QFETCH(bool, inDuo);
        Behaviour b = quick();
        b.acceptChance = acceptChance;
        Rig rig(b);
        rig.clock.advance(2000);
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        rig.answer(u"messages"_s, duoRequestFrom(u"Zoe"_s));
        rig.answer(u"duoaccepte"_s, R"({"duoaccepte":0})");
        rig.net->clear();
        // The acceptDelay of quick() is 1000 ms, so the decision is sent now.
        rig.clock.advance(1000);
        if (!acceptation.isEmpty())
            rig.answer(u"acceptationduo"_s, acceptation);
        else
            rig.net->fail(u"acceptationduo"_s, Failure::refused(409));
        // The polls that run alongside are left out, so the list holds just the decisions in the
        // order they were sent. In the late case the refusal must follow the failed acceptance.
        QStringList writes;
        for (const QString &name : rig.net->names())
            if (name == u"acceptationduo"_s || name == u"refusduo"_s)
                writes << name;
        QCOMPARE(writes, then);
        QCOMPARE(rig.param(then.last(), u"auteur"_s), u"Zoe"_s);
        QCOMPARE(rig.member->place(), inDuo ? CrowdMember::Place::Duo : CrowdMember::Place::Lobby);
        rig.answer(u"duoaccepte"_s, R"({"duoaccepte":0})");
        rig.net->clear();
        // One second tells the two places apart by their polls: a member in a duo asks for the
        // conversation, one in the lobby asks whether a duo was accepted, and neither does the
        // other's poll.
        rig.clock.advance(1000);
        QCOMPARE(rig.net->count(u"conversationduo"_s), inDuo ? 1 : 0);
        QCOMPARE(rig.net->count(u"duoaccepte"_s), inDuo ? 0 : 1);
    }

    /// The same member asks again after his request was answered: the new one is answered too.
    void duoAskedAgain_data()
    {
        QTest::addColumn<double>("acceptChance");
        QTest::addColumn<int>("pauseMs"); // between the two requests, the member's list empty
        QTest::newRow("refused, asked again later") << 0.0 << 4000;
        // The second request is listed as soon as the first run ends. It has the same author, text
        // and indice 0, so the member cannot tell it from the first by its content.
        QTest::newRow("refused, asked again at once") << 0.0 << 0;
        QTest::newRow("accepted, asked again after the duo") << 1.0 << 8000;
    }
    void duoAskedAgain()
    {
        QFETCH(double, acceptChance);
        QFETCH(int, pauseMs);
        Behaviour b = quick();
        b.acceptChance = acceptChance;
        // Short enough for the duo to end within the 8000 ms pause, so the member is back in the
        // lobby before Zoe asks again.
        b.duoStay = { 5000, 5000 };
        Rig rig(b);
        // The server: the request is listed until it is accepted or refused.
        bool pending = true;
        // Plays the server in steps of 500 ms. The count comes before the list because its answer
        // is what makes the member ask for the list, and both can then be settled in the same
        // step.
        const auto run = [&](int ms) {
            for (int t = 0; t < ms; t += 500) {
                rig.clock.advance(500);
                rig.answer(u"nbremessages"_s,
                    pending ? R"({"nombremessage":1})" : R"({"nombremessage":0})");
                rig.answer(u"messages"_s, pending ? duoRequestFrom(u"Zoe"_s) : "<messages/>");
                // The reply call reports whether such a request was waiting, so the duo request
                // leaves the list only when the member has really decided on it.
                for (const QString &name : { u"acceptationduo"_s, u"refusduo"_s })
                    if (rig.net->reply(name, R"({"ok":1})"))
                        pending = false;
            }
        };
        const auto answered
            = [&] { return rig.net->count(u"acceptationduo"_s) + rig.net->count(u"refusduo"_s); };
        // Long enough for one decision, with the count polled at 2000 ms and a 1000 ms delay after
        // it. The remaining second would show a second decision on the same request.
        run(4000);
        QCOMPARE(answered(), 1);
        run(pauseMs);
        QCOMPARE(rig.member->place(), CrowdMember::Place::Lobby);
        pending = true;
        run(4000);
        QCOMPARE(answered(), 2);
    }

    void duoLife_data()
    {
        QTest::addColumn<int>("stayMs");
        QTest::addColumn<bool>("partnerLeaves");
        QTest::addColumn<int>("lines");
        // Counts the member's own request to leave: one when it ends the duo itself, none when the
        // partner has gone first.
        QTest::addColumn<int>("quitterduo");
        QTest::newRow("stays, writes, leaves") << 20000 << false << 1 << 1;
        // A line would be due after 1000 ms, but the member writes none when the stay is as short
        // as 4500 ms.
        QTest::newRow("no line so close to leaving") << 4500 << false << 0 << 1;
        QTest::newRow("the partner leaves first") << 20000 << true << 1 << 0;
    }
    void duoLife()
    {
        QFETCH(int, stayMs);
        QFETCH(bool, partnerLeaves);
        QFETCH(int, lines);
        QFETCH(int, quitterduo);
        Behaviour b = quick();
        b.duoStay = { stayMs, stayMs };
        Rig rig(b);
        // The person accepted the member's request: the lobby's watch takes it into the duo.
        rig.clock.advance(1000);
        // The value 2 together with a name puts the member into a duo with that person, whereas
        // the 0 used in the other tests leaves it in the lobby.
        rig.answer(u"duoaccepte"_s, R"({"duoaccepte":2,"destinataire":"Zoe"})");
        QCOMPARE(rig.member->place(), CrowdMember::Place::Duo);
        // Well past the 1000 ms line delay. The member may write one line in quick(), so the count
        // is 1 and not 3.
        rig.clock.advance(3000);
        QCOMPARE(rig.net->count(u"envoimessageduo"_s), lines);
        if (lines)
            QCOMPARE(rig.param(u"envoimessageduo"_s, u"message"_s), u"Coucou Zoe"_s);
        QCOMPARE(rig.param(u"deconnexionduo"_s, u"partenaire"_s), u"Zoe"_s);
        // An answer of 1 tells the member that its partner has left; 0 keeps the duo going until
        // the stay runs out.
        if (partnerLeaves)
            rig.answer(u"quitter2duo"_s, R"({"duoaccepte":1})");
        else
            rig.answer(u"quitter2duo"_s, R"({"duoaccepte":0})");
        // Added to the 3000 ms already spent, this goes past the end of the stay in each row.
        rig.clock.advance(stayMs);
        QCOMPARE(rig.net->count(u"quitterduo"_s), quitterduo);
        QCOMPARE(rig.member->place(), CrowdMember::Place::Lobby);
        // Back in the lobby: its duo watch again, the duo's polls no more.
        QVERIFY(rig.net->count(u"duoaccepte"_s) > 1);
        // The count is taken after the return to the lobby, so two more seconds without a rise
        // show that the duo's poll has stopped.
        const int polls = rig.net->count(u"conversationduo"_s);
        rig.clock.advance(2000);
        QCOMPARE(rig.net->count(u"conversationduo"_s), polls);
    }

    /// Same seed, same answers: the same requests at the same times.
    void repeatable()
    {
        const auto run = [](quint32 seed) {
            Behaviour b = CrowdTable::load();
            b.pseudo = u"Lucie"_s;
            // Random intervals of 1 to 20 seconds fit many draws into the 300 simulated seconds,
            // which gives a wrong draw plenty of chances to show.
            b.askEvery = b.writeEvery = b.mailEvery = { 1000, 20000 };
            Rig rig(b, seed);
            QStringList log;
            for (int second = 0; second < 300; ++second) {
                rig.clock.advance(1000);
                // Two people are offered, so the choice of whom to write to or ask is also drawn
                // from the seed.
                rig.answer(u"dialoguedirect"_s,
                    "<d><connecte><pseudo>Zoe</pseudo></connecte>"
                    "<connecte><pseudo>Max</pseudo></connecte></d>");
                rig.answer(u"lecontacterlive"_s, R"({"lu":0,"dejaduo":0})");
                for (const FakeTransport::Sent &s : rig.net->sent()) {
                    // The line holds the second, the operation and its parameters, so a change in
                    // timing, choice of person or phrase makes two logs differ.
                    QString line = QString::number(second) + u' ' + s.request.operation.name;
                    for (const auto &[k, v] : s.request.params)
                        line += u' ' + k + u'=' + v;
                    log << line;
                }
                // Without this, requests of earlier seconds would be logged again in each later
                // one.
                rig.net->clear();
            }
            return log;
        };
        const QStringList first = run(5);
        // Two runs that did nothing would also be equal, so the log must first hold more than
        // three messages and more than three duo requests.
        QVERIFY(first.filter(u"areacontacter"_s).size() > 3);
        QVERIFY(first.filter(u"demandeduolive"_s).size() > 3);
        QCOMPARE(run(5), first);
        // A different seed has to change the log, or the equality above could come from draws that
        // ignore the seed.
        QVERIFY(run(6) != first);
    }
};

// A core application is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCrowdMember)
#include "tst_crowdmember.moc"
