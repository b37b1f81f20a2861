// The life of a duo request, the limit of three, and the duo itself.
#include "live/livestate.h"
#include "pgcluster.h"
#include "serverfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Plays members against the server by posting their requests and reading the JSON or XML that
// comes back. Sign-up gives each member a token, and the token of a call decides who is speaking;
// the form names the other one. A duo goes from request to acceptance, then to messages and beats,
// and ends when a member leaves or falls silent. Each test has its own fixture, so requests
// counted in one do not reach another. Silence is made by moving the fixture's clock by hand,
// without waiting.
class DuoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void duoLife_data() { ServerFixture::addEngineRows(); }
    void duoLife();
    void conversationKeepsTheLastLines_data() { ServerFixture::addEngineRows(); }
    void conversationKeepsTheLastLines();
    void limitOfThree_data() { ServerFixture::addEngineRows(); }
    void limitOfThree();
    void refusal();
    void duoEndsWhenAMemberIsGone_data();
    void duoEndsWhenAMemberIsGone();
};

namespace {

QJsonObject ask(ServerFixture &server, const QString &token, const QString &pseudo)
{
    return server.post(u"demandeduolive"_s, { { u"pseudo"_s, pseudo } }, token).object();
}

// The answer when the two have no request or duo in the way: nbreduo counts the requests pending
// before this one. Anna's first three get 0, 1 and 2; a fourth gets 3 and is not placed.
QJsonObject placed(int pending)
{
    return { { u"dejaduo"_s, 0 }, { u"nbreduo"_s, pending }, { u"duoencours"_s, 0 } };
}

// Gives 1 when the partner has left the duo, 0 while still there. An answer without the field
// gives -1, which no test expects, so it cannot pass for a 0.
int partnerLeft(ServerFixture &server, const QString &token, const QString &partner)
{
    return server.post(u"quitter2duo"_s, { { u"partenaire"_s, partner } }, token)
        .object()
        .value(u"duoaccepte"_s)
        .toInt(-1);
}

QStringList conversation(ServerFixture &server, const QString &token, const QString &partner)
{
    QStringList lines;
    for (const auto &line :
        server.post(u"conversationduo"_s, { { u"partenaire"_s, partner } }, token).array())
        lines << line.toObject().value(u"message"_s).toString();
    return lines;
}

// The names are fixed, so asker must be Anna's token and asked Bob's. Statuses are not checked
// here; a failed start shows up in the conversation read afterwards.
void startDuo(ServerFixture &server, const QString &asker, const QString &asked)
{
    server.post(u"demandeduolive"_s, { { u"pseudo"_s, u"Bob"_s } }, asker);
    server.post(u"acceptationduo"_s, { { u"auteur"_s, u"Anna"_s } }, asked);
}

} // namespace

void DuoTest::duoLife()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    QCOMPARE_EQ(ask(server, anna, u"Bob"_s), placed(0));
    QCOMPARE_EQ(ask(server, anna, u"Bob"_s).value(u"dejaduo"_s).toInt(), 1);
    // This call must report the same pending request as the repeated ask above.
    QCOMPARE_EQ(server.post(u"lecontacterlive"_s, { { u"pseudo"_s, u"Bob"_s } }, anna)
                    .object()
                    .value(u"dejaduo"_s)
                    .toInt(),
        1);
    QCOMPARE_EQ(server.post(u"messages"_s, {}, bob).xmlTexts(u"message"_s),
        QStringList { u"Anna vous a demande en duo"_s });
    QCOMPARE_EQ(
        server.post(u"duoaccepte"_s, {}, anna).object(), QJsonObject({ { u"duoaccepte"_s, 0 } }));

    QCOMPARE_EQ(server.post(u"acceptationduo"_s, { { u"auteur"_s, u"Anna"_s } }, bob).status, 200);
    const QJsonObject accepted = server.post(u"duoaccepte"_s, {}, anna).object();
    QCOMPARE_EQ(accepted.value(u"duoaccepte"_s).toInt(), 2);
    QCOMPARE_EQ(accepted.value(u"destinataire"_s).toString(), u"Bob"_s);
    QCOMPARE_EQ(partnerLeft(server, bob, u"Anna"_s), 0);
    // Bob is in a duo, so Carl's request is turned down. The next check shows that it left no
    // notice, and that Anna's went away on acceptance.
    QCOMPARE_EQ(ask(server, carl, u"Bob"_s).value(u"duoencours"_s).toInt(), 1);
    QCOMPARE_EQ(server.post(u"messages"_s, {}, bob).xmlTexts(u"message"_s), QStringList());

    // Anna's duo screen shows up: the lobby's watch stops answering 2.
    server.post(u"deconnexionduo"_s, { { u"partenaire"_s, u"Bob"_s } }, anna);
    QCOMPARE_EQ(server.post(u"duoaccepte"_s, {}, anna).object().value(u"duoaccepte"_s).toInt(), 0);
    server.post(u"envoimessageduo"_s,
        { { u"partenaire"_s, u"Bob"_s }, { u"message"_s, u"salut"_s } }, anna);
    server.post(u"envoimessageduo"_s,
        { { u"partenaire"_s, u"Anna"_s }, { u"message"_s, u"hello"_s } }, bob);
    const QJsonArray conversation
        = server.post(u"conversationduo"_s, { { u"partenaire"_s, u"Anna"_s } }, bob).array();
    QStringList lines;
    for (const auto &line : conversation)
        lines << line.toObject().value(u"message"_s).toString();
    QCOMPARE_EQ(
        lines, QStringList({ u"Duo entre Anna et Bob"_s, u"Anna : salut"_s, u"Bob : hello"_s }));
    // Carl is no partner of this duo.
    QCOMPARE_EQ(server
                    .post(u"envoimessageduo"_s,
                        { { u"partenaire"_s, u"Bob"_s }, { u"message"_s, u"x"_s } }, carl)
                    .status,
        404);

    server.post(u"quitterduo"_s, { { u"partenaire"_s, u"Anna"_s } }, bob);
    QCOMPARE_EQ(partnerLeft(server, anna, u"Bob"_s), 1);
    QCOMPARE_EQ(server.post(u"conversationduo"_s, { { u"partenaire"_s, u"Bob"_s } }, anna).array(),
        QJsonArray());
    // Bob is free again. The 0 also shows that Carl's earlier attempt was not kept as pending.
    QCOMPARE_EQ(ask(server, carl, u"Bob"_s), placed(0));
}

void DuoTest::conversationKeepsTheLastLines()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    startDuo(server, anna, bob);
    for (int i = 1; i <= 205; ++i) {
        server.post(u"envoimessageduo"_s,
            { { u"partenaire"_s, u"Bob"_s }, { u"message"_s, QString::number(i) } }, anna);
    }
    const QStringList lines = conversation(server, bob, u"Anna"_s);
    // Of 205 messages the last 200 are kept, plus the opening line, which is never pushed out: 1
    // to 5 are dropped and 6 comes right after it.
    QCOMPARE_EQ(lines.size(), 201);
    QCOMPARE_EQ(lines.first(), u"Duo entre Anna et Bob"_s);
    QCOMPARE_EQ(lines[1], u"Anna : 6"_s);
    QCOMPARE_EQ(lines.last(), u"Anna : 205"_s);
    // The next duo of the same two starts with no line of the last one.
    server.post(u"quitterduo"_s, { { u"partenaire"_s, u"Anna"_s } }, bob);
    startDuo(server, anna, bob);
    QCOMPARE_EQ(conversation(server, anna, u"Bob"_s), QStringList { u"Duo entre Anna et Bob"_s });
}

void DuoTest::limitOfThree()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QStringList others { u"Bob"_s, u"Carl"_s, u"Dan"_s, u"Eric"_s };
    for (const QString &pseudo : others)
        server.signUp(pseudo);
    for (int i = 0; i < 3; ++i)
        QCOMPARE_EQ(ask(server, anna, others[i]), placed(i));
    QCOMPARE_EQ(ask(server, anna, u"Eric"_s), placed(3));
    HttpReply three = server.post(u"troisdemandes"_s, {}, anna);
    QCOMPARE_EQ(three.xmlTexts(u"destinataire"_s), QStringList({ u"Bob"_s, u"Carl"_s, u"Dan"_s }));
    QCOMPARE_EQ(three.xmlTexts(u"reponse3"_s).size(), 1);
    QCOMPARE_EQ(three.xmlTexts(u"photo"_s).size(), 3);

    // The limit screen: abandon Carl for Eric; the new request carries the abandon too.
    const Fields swap { { u"pseudo"_s, u"Eric"_s }, { u"abandon"_s, u"Carl"_s } };
    // The abandon is applied before the count: three pending less Carl gives 2, and Eric takes the
    // free place.
    QCOMPARE_EQ(
        server.post(u"plusdetroisdemandesduo/demandeduolive"_s, swap, anna).object(), placed(2));
    // Carl's request is already gone; abandoning it again still answers 200 and must not touch the
    // others.
    QCOMPARE_EQ(
        server.post(u"abandonduo"_s, { { u"destinataire"_s, u"Carl"_s } }, anna).status, 200);
    three = server.post(u"troisdemandes"_s, {}, anna);
    QCOMPARE_EQ(three.xmlTexts(u"destinataire"_s), QStringList({ u"Bob"_s, u"Dan"_s, u"Eric"_s }));
    // The list starts with Bob, so the first number is his. A request can be abandoned by this
    // number as well as by pseudo.
    const QString bobNumber = three.xmlTexts(u"indicedestinataire"_s).first();
    server.post(u"abandonduo"_s, { { u"indicedestinataire"_s, bobNumber } }, anna);
    QCOMPARE_EQ(server.post(u"troisdemandes"_s, {}, anna).xmlTexts(u"destinataire"_s),
        QStringList({ u"Dan"_s, u"Eric"_s }));
    // Two requests are pending here, so the 400 comes from asking oneself and not from the limit.
    QCOMPARE_EQ(server.post(u"demandeduolive"_s, { { u"pseudo"_s, u"Anna"_s } }, anna).status, 400);
}

void DuoTest::refusal()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    ask(server, anna, u"Bob"_s);
    // Only the member asked may answer the request.
    QCOMPARE_EQ(server.post(u"acceptationduo"_s, { { u"auteur"_s, u"Anna"_s } }, carl).status, 404);
    QCOMPARE_EQ(server.post(u"refusduo"_s, { { u"auteur"_s, u"Anna"_s } }, carl).status, 404);
    QCOMPARE_EQ(server.post(u"refusduo"_s, { { u"auteur"_s, u"Anna"_s } }, bob).status, 200);
    const HttpReply notice = server.post(u"messages"_s, {}, anna);
    QCOMPARE_EQ(notice.xmlTexts(u"auteur"_s), QStringList { u"Bob"_s });
    QCOMPARE_EQ(
        notice.xmlTexts(u"message"_s), QStringList { u"Bob a refuse votre demande de duo"_s });
    // The notice belongs to Anna, its reader: Bob, named as its author, gets 404 for the same
    // number and cannot remove it.
    const Fields row { { u"indice"_s, notice.xmlTexts(u"indice"_s).first() } };
    QCOMPARE_EQ(server.post(u"effaceduo"_s, row, bob).status, 404);
    QCOMPARE_EQ(server.post(u"effaceduo"_s, row, anna).status, 200);
    QCOMPARE_EQ(server.post(u"messages"_s, {}, anna).xmlTexts(u"message"_s), QStringList());
    // The refusal frees both the pair and the count: dejaduo is back to 0 and no request is
    // pending.
    QCOMPARE_EQ(ask(server, anna, u"Bob"_s), placed(0));
}

void DuoTest::duoEndsWhenAMemberIsGone_data()
{
    QTest::addColumn<bool>("annaBeatsInDuo");
    QTest::addColumn<bool>("annaBeatsElsewhere");
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<int>("expected");
    QTest::newRow("both beat") << true << false << 4000 << 0;
    // Built from the server's constant plus one second, so the row stays just past the limit when
    // the constant changes.
    QTest::newRow("duo screen gone, member still here")
        << false << true << int(LiveState::DuoTimeoutMs) + 1000 << 1;
    QTest::newRow("member silent") << false << false << int(LiveState::TimeoutMs) + 1000 << 1;
    QTest::newRow("short silence") << false << false << 4000 << 0;
    // A phone in a tunnel: ten seconds cut, a few more before its requests arrive again.
    QTest::newRow("cut link") << false << false << 13000 << 0;
}

void DuoTest::duoEndsWhenAMemberIsGone()
{
    QFETCH(bool, annaBeatsInDuo);
    QFETCH(bool, annaBeatsElsewhere);
    QFETCH(int, silenceMs);
    QFETCH(int, expected);
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    ask(server, anna, u"Bob"_s);
    server.post(u"acceptationduo"_s, { { u"auteur"_s, u"Anna"_s } }, bob);
    // Anna shows up in the duo once, so the silent rows test a screen that was there and went
    // quiet, not one that never opened.
    server.post(u"deconnexionduo"_s, { { u"partenaire"_s, u"Bob"_s } }, anna);
    // One-second turns: 4000 gives four, at t = 0 to 3000. Bob beats in each, so he is not the
    // silent one. The clock moves before the beats, so in "both beat" Anna's last one is fresh
    // when the duo is checked, while in the silent rows it dates from before the loop.
    for (int t = 0; t < silenceMs; t += 1000) {
        server.clock.advance(1000);
        server.post(u"deconnexionduo"_s, { { u"partenaire"_s, u"Anna"_s } }, bob);
        if (annaBeatsInDuo)
            server.post(u"deconnexionduo"_s, { { u"partenaire"_s, u"Bob"_s } }, anna);
        if (annaBeatsElsewhere)
            server.post(u"deconnexion"_s, {}, anna);
    }
    QCOMPARE_EQ(partnerLeft(server, bob, u"Anna"_s), expected);
}

QTEST_GUILESS_MAIN(DuoTest)
#include "tst_duo.moc"
