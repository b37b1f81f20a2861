// A crowd member on a fake transport and a virtual clock: what it answers, accepts, refuses
// and leaves alone, its duo from start to end, the room, the mail, the table it follows and
// the repeatability of its draws.
#include "behaviour.h"
#include "faketransport.h"
#include "member.h"
#include "virtualclock.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// A lobby member with fixed delays and certain choices, nothing started on its own.
Behaviour quick(const QString &pseudo = u"Lucie"_s)
{
    Behaviour b;
    b.pseudo = pseudo;
    b.answerChance = b.acceptChance = b.mailAnswerChance = 1;
    b.answerDelay = b.acceptDelay = b.mailAnswerDelay = b.lineDelay = { 1000, 1000 };
    b.askEvery = b.writeEvery = b.mailEvery = b.boardEvery = {};
    b.watchDelay = { 500, 500 };
    b.duoStay = { 20000, 20000 };
    b.lines = 1;
    b.phrases = { { u"Bien reçu {partenaire}"_s }, { u"Salut {partenaire}"_s },
        { u"Coucou {partenaire}"_s }, { u"Bonsoir le salon"_s }, { u"Bienvenue {partenaire}"_s },
        { u"Merci {partenaire}"_s } };
    return b;
}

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

QByteArray duoRequestFrom(const QString &auteur)
{
    return (u"<messages><messagedirect><auteur>%1</auteur><message>%1 vous a demande en duo"
            u"</message><indice>0</indice></messagedirect></messages>"_s)
        .arg(auteur)
        .toUtf8();
}

/// One member on the fakes; Paul is of the crowd, everyone else is somebody it plays with.
struct Rig {
    std::shared_ptr<FakeTransport> net = std::make_shared<FakeTransport>();
    VirtualClock clock;
    std::unique_ptr<CrowdMember> member;

    explicit Rig(const Behaviour &b, quint32 seed = 1)
    {
        member = std::make_unique<CrowdMember>(b, seed,
            CrowdLinks { net, &clock, nullptr, {}, nullptr,
                [](const QString &pseudo) { return pseudo != u"Paul"_s; } });
        member->start();
    }
    QString param(const QString &name, const QString &key) const
    {
        const FakeTransport::Sent *sent = net->last(name);
        return sent ? net->param(*sent, key) : u"(none)"_s;
    }
    /// Answers every pending request of that name.
    void answer(const QString &name, const QByteArray &body)
    {
        while (net->reply(name, body)) { }
    }
    /// Whether any request carried that value.
    bool anyParam(const QString &value) const
    {
        for (const FakeTransport::Sent &s : net->sent())
            for (const auto &[k, v] : s.request.params)
                if (v == value)
                    return true;
        return false;
    }
};

} // namespace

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
        QCOMPARE(rig.param(u"effaceduo"_s, u"indice"_s), u"10"_s);
        QCOMPARE(rig.net->count(u"arearepondrelive"_s), 0);
        rig.clock.advance(1000);
        QCOMPARE(rig.param(u"arearepondrelive"_s, u"auteur"_s), u"Zoe"_s);
        QCOMPARE(rig.param(u"arearepondrelive"_s, u"indice"_s), u"7"_s);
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
        rig.answer(u"messages"_s,
            fourRows.left(fourRows.indexOf("<messagedirect><auteur>Max")) + "</messages>");
        rig.clock.advance(5000);
        QCOMPARE(rig.net->count(u"arearepondrelive"_s), 1);
        // Paul's row, of the crowd, stays as it is and is no reason to look at the list again.
        QVERIFY(!rig.anyParam(u"8"_s));
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        rig.clock.advance(2000);
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        QCOMPARE(rig.net->count(u"messages"_s), 2);
        // A new row is.
        rig.clock.advance(2000);
        rig.answer(u"nbremessages"_s, R"({"nombremessage":2})");
        QCOMPARE(rig.net->count(u"messages"_s), 3);
    }

    void duoRequests_data()
    {
        QTest::addColumn<double>("acceptChance");
        QTest::addColumn<QByteArray>("acceptation");
        QTest::addColumn<QStringList>("then");
        QTest::addColumn<bool>("inDuo");
        const QStringList accepted { u"acceptationduo"_s };
        QTest::newRow("accepted") << 1.0 << QByteArray(R"({"ok":1})") << accepted << true;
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
        rig.clock.advance(1000);
        if (!acceptation.isEmpty())
            rig.answer(u"acceptationduo"_s, acceptation);
        else
            rig.net->fail(u"acceptationduo"_s, Failure::refused(409));
        QStringList writes;
        for (const QString &name : rig.net->names())
            if (name == u"acceptationduo"_s || name == u"refusduo"_s)
                writes << name;
        QCOMPARE(writes, then);
        QCOMPARE(rig.param(then.last(), u"auteur"_s), u"Zoe"_s);
        QCOMPARE(rig.member->place(), inDuo ? CrowdMember::Place::Duo : CrowdMember::Place::Lobby);
        rig.answer(u"duoaccepte"_s, R"({"duoaccepte":0})");
        rig.net->clear();
        rig.clock.advance(1000);
        QCOMPARE(rig.net->count(u"conversationduo"_s), inDuo ? 1 : 0);
        QCOMPARE(rig.net->count(u"duoaccepte"_s), inDuo ? 0 : 1);
    }

    void duoLife_data()
    {
        QTest::addColumn<int>("stayMs");
        QTest::addColumn<bool>("partnerLeaves");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("quitterduo");
        QTest::newRow("stays, writes, leaves") << 20000 << false << 1 << 1;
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
        rig.answer(u"duoaccepte"_s, R"({"duoaccepte":2,"destinataire":"Zoe"})");
        QCOMPARE(rig.member->place(), CrowdMember::Place::Duo);
        rig.clock.advance(3000);
        QCOMPARE(rig.net->count(u"envoimessageduo"_s), lines);
        if (lines)
            QCOMPARE(rig.param(u"envoimessageduo"_s, u"message"_s), u"Coucou Zoe"_s);
        QCOMPARE(rig.param(u"deconnexionduo"_s, u"partenaire"_s), u"Zoe"_s);
        if (partnerLeaves)
            rig.answer(u"quitter2duo"_s, R"({"duoaccepte":1})");
        else
            rig.answer(u"quitter2duo"_s, R"({"duoaccepte":0})");
        rig.clock.advance(stayMs);
        QCOMPARE(rig.net->count(u"quitterduo"_s), quitterduo);
        QCOMPARE(rig.member->place(), CrowdMember::Place::Lobby);
        // Back in the lobby: its duo watch again, the duo's polls no more.
        QVERIFY(rig.net->count(u"duoaccepte"_s) > 1);
        const int polls = rig.net->count(u"conversationduo"_s);
        rig.clock.advance(2000);
        QCOMPARE(rig.net->count(u"conversationduo"_s), polls);
    }

    void room()
    {
        Behaviour b = quick(u"Camille"_s);
        b.room = true;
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
        rig.answer(u"recuperationpseudo"_s,
            "<chatroom><reponse><pseudo>Camille</pseudo></reponse>"
            "<reponse><pseudo>Zoe</pseudo></reponse></chatroom>");
        rig.clock.advance(500);
        QCOMPARE(rig.param(u"ilaunecamoupas"_s, u"pseudo"_s), u"Zoe"_s);
        QCOMPARE(rig.param(u"ilaunecamoupas"_s, u"infocam"_s), u"cam1"_s);
        QCOMPARE(rig.net->count(u"ilaunecamoupas"_s), 1);
        rig.member->stop([] {});
        QCOMPARE(rig.net->count(u"effacerpseudoduchatroom"_s), 1);
        QCOMPARE(rig.net->count(u"coupure"_s), 1);
    }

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
        QCOMPARE(rig.net->count(u"supprimermessage"_s), 0);
        rig.answer(u"repondrebals"_s, R"({"ok":1})");
        QCOMPARE(rig.param(u"supprimermessage"_s, u"indice"_s), u"31"_s);
        QVERIFY(!rig.anyParam(u"32"_s));
    }

    void visitsAndCrushes()
    {
        Behaviour b = quick();
        b.visitChance = b.crushBackChance = 1;
        b.interestPollMs = 10000;
        Rig rig(b);
        // What was there before the member came is not answered.
        rig.clock.advance(10000);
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
        rig.answer(u"coupdefoudre"_s,
            R"([{"pseudovisiteur":"Zoe","datejour":"24/12/2026","heurejour":"10:05"}])");
        rig.answer(u"nbremessages"_s, R"({"nombremessage":1})");
        rig.answer(u"messages"_s,
            "<messages><messagedirect><auteur>Zoe</auteur><message>Coucou</message>"
            "<indice>3</indice></messagedirect></messages>");
        QCOMPARE(rig.net->count(u"requetecoupdecoeur"_s), 1);
        QCOMPARE(rig.net->count(u"recupprofil"_s), 1);
    }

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
        QVERIFY(!CrowdTable::fromJson(json, &said));
        QCOMPARE(said, error);
    }

    void tableDefaults()
    {
        QString error;
        const auto table = CrowdTable::fromJson(R"({"seed":9,"defaults":{"answerDelay":[10,20],
            "board":["Salut"]},"members":[{"pseudo":"A"},{"pseudo":"B","room":true,
            "answerDelay":[1,2],"mark":"#00ff00"}]})",
            &error);
        QVERIFY2(table, qPrintable(error));
        QCOMPARE(table->seed, 9u);
        QCOMPARE(table->members[0].answerDelay.maxMs, 20);
        QCOMPARE(table->members[1].answerDelay.maxMs, 2);
        QVERIFY(table->members[1].room && !table->members[0].room);
        QCOMPARE(table->members[1].phrases.board, QStringList { u"Salut"_s });
        QCOMPARE(table->members[1].mark, QColor(0, 255, 0));
        QVERIFY(!table->members[0].phrases.answers.isEmpty()); // kept from the built-in table
    }

    /// Same seed, same answers: the same requests at the same times.
    void repeatable()
    {
        const auto run = [](quint32 seed) {
            Behaviour b = CrowdTable::load();
            b.pseudo = u"Lucie"_s;
            b.askEvery = b.writeEvery = b.mailEvery = { 1000, 20000 };
            Rig rig(b, seed);
            QStringList log;
            for (int second = 0; second < 300; ++second) {
                rig.clock.advance(1000);
                rig.answer(u"dialoguedirect"_s,
                    "<d><connecte><pseudo>Zoe</pseudo></connecte>"
                    "<connecte><pseudo>Max</pseudo></connecte></d>");
                rig.answer(u"lecontacterlive"_s, R"({"lu":0,"dejaduo":0})");
                for (const FakeTransport::Sent &s : rig.net->sent()) {
                    QString line = QString::number(second) + u' ' + s.request.operation.name;
                    for (const auto &[k, v] : s.request.params)
                        line += u' ' + k + u'=' + v;
                    log << line;
                }
                rig.net->clear();
            }
            return log;
        };
        const QStringList first = run(5);
        QVERIFY(first.filter(u"areacontacter"_s).size() > 3);
        QVERIFY(first.filter(u"demandeduolive"_s).size() > 3);
        QCOMPARE(run(5), first);
        QVERIFY(run(6) != first);
    }
};

QTEST_GUILESS_MAIN(TestCrowdMember)
#include "tst_crowdmember.moc"
