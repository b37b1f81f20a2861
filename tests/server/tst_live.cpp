// The live lobby and live messages: rows, notices, replies and who is connected.
#include "live/livestate.h"
#include "pgcluster.h"
#include "redisinstance.h"
#include "serverfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Sends live messages, lobby polls and duo operations as HTTP posts under the members' tokens, and
// checks each write by what later polls return to its author and to the other member. The lobby
// test moves the server's clock instead of waiting, while the test with two servers waits in real
// time for one to learn what the other has seen. State builds up within a test, so the order of
// its requests matters and expected counts include what earlier steps left behind.
class LiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void liveMessageLife_data() { ServerFixture::addEngineRows(); }
    void liveMessageLife();
    void rowsOfOthersAreUntouchable();
    void lobbyListsConnectedMembers_data() { ServerFixture::addEngineRows(); }
    void lobbyListsConnectedMembers();
    void pollsFollowEveryWrite_data() { ServerFixture::addEngineRows(); }
    void pollsFollowEveryWrite();
    void presenceIsSharedBetweenProcesses();
};

namespace {

int liveCount(ServerFixture &server, const QString &token)
{
    // An answer that is not an object, or lacks the number, gives -1, so a failed poll cannot pass
    // for a count of 0.
    return server.post(u"login/nbremessages"_s, {}, token)
        .object()
        .value(u"nombremessage"_s)
        .toInt(-1);
}

int field(ServerFixture &server, const QString &path, const QString &key, const QString &token)
{
    return server.post(path, {}, token).object().value(key).toInt(-1);
}

} // namespace

void LiveTest::liveMessageLife()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const Fields aboutBob { { u"pseudo"_s, u"Bob"_s } };
    // "lu" follows Anna's message through the test: 0 before there is one, 1 while it waits for
    // Bob, and 0 again once he has listed his messages.
    QCOMPARE_EQ(server.post(u"lecontacterlive"_s, aboutBob, anna).object(),
        QJsonObject({ { u"lu"_s, 0 }, { u"dejaduo"_s, 0 } }));
    server.post(u"areacontacter"_s,
        { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"Bonjour\nBob"_s } }, anna);
    QCOMPARE_EQ(liveCount(server, bob), 1);
    QCOMPARE_EQ(
        server.post(u"lecontacterlive"_s, aboutBob, anna).object().value(u"lu"_s).toInt(), 1);

    const HttpReply list = server.post(u"messages"_s, {}, bob);
    QVERIFY(list.contentType.startsWith("application/xml"));
    QCOMPARE_EQ(list.xmlTexts(u"auteur"_s), QStringList { u"Anna"_s });
    QCOMPARE_EQ(list.xmlTexts(u"message"_s), QStringList { u"Bonjour<br>Bob"_s });
    QVERIFY(list.xmlTexts(u"photo"_s).first().endsWith(u"/photos/defaut.jpg"_s));
    // Listed means read: Anna may write again.
    QCOMPARE_EQ(
        server.post(u"lecontacterlive"_s, aboutBob, anna).object().value(u"lu"_s).toInt(), 0);

    const QString first = list.xmlTexts(u"indice"_s).first();
    // Ignoring does two things: it takes the message out of Bob's count and leaves Anna a notice
    // written in Bob's name, which she then deletes by its own "indice".
    QCOMPARE_EQ(server.post(u"ignorer"_s, { { u"indice"_s, first } }, bob).status, 200);
    QCOMPARE_EQ(liveCount(server, bob), 0);
    const HttpReply notice = server.post(u"messages"_s, {}, anna);
    QCOMPARE_EQ(notice.xmlTexts(u"auteur"_s), QStringList { u"Bob"_s });
    QCOMPARE_EQ(notice.xmlTexts(u"message"_s), QStringList { u"a ignore votre message"_s });
    server.post(u"supprmess"_s, { { u"indice"_s, notice.xmlTexts(u"indice"_s).first() } }, anna);
    QCOMPARE_EQ(liveCount(server, anna), 0);

    // A reply joins the answer and the quoted message, and takes the answered one away.
    server.post(u"areacontacter"_s, { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"Q"_s } }, anna);
    const QString question = server.post(u"messages"_s, {}, bob).xmlTexts(u"indice"_s).first();
    // The answer arrives in two parts that the server joins as they stand: "R<br>Message precedent
    // de Anna:" followed by "Q<br>". The "indice" names the question being answered, and that is
    // the row taken out of Bob's count.
    server.post(u"arearepondrelive"_s,
        { { u"auteur"_s, u"Anna"_s }, { u"textearea"_s, u"R<br>Message precedent de Anna:"_s },
            { u"messageprecedent"_s, u"Q<br>"_s }, { u"indice"_s, question } },
        bob);
    QCOMPARE_EQ(server.post(u"messages"_s, {}, anna).xmlTexts(u"message"_s),
        QStringList { u"R<br>Message precedent de Anna:Q<br>"_s });
    QCOMPARE_EQ(liveCount(server, bob), 0);
}

void LiveTest::rowsOfOthersAreUntouchable()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    server.post(
        u"areacontacter"_s, { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"Salut"_s } }, anna);
    // Only Bob's listing shows this row's number. Listing marks the message as read but leaves it
    // in place, which is why the count further down is still 1.
    const QString row = server.post(u"messages"_s, {}, bob).xmlTexts(u"indice"_s).first();
    // Carl neither wrote nor received the row, so each of these writes must answer 404, as if it
    // did not exist for him.
    for (const QString &path : { u"ignorermess"_s, u"ignorer"_s, u"supprmess"_s, u"effaceduo"_s })
        QCOMPARE_EQ(server.post(path, { { u"indice"_s, row } }, carl).status, 404);
    // Bob's own text message is not a notice either.
    QCOMPARE_EQ(server.post(u"supprmess"_s, { { u"indice"_s, row } }, bob).status, 404);
    QCOMPARE_EQ(liveCount(server, bob), 1);
    // An ignored message would have left Anna a notice, so her empty list shows that the refused
    // calls had no side effect either.
    QCOMPARE_EQ(server.post(u"messages"_s, {}, anna).xmlTexts(u"message"_s), QStringList());
}

void LiveTest::lobbyListsConnectedMembers()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s, u"1"_s);
    const QString carl = server.signUp(u"Carl"_s, u"2"_s);
    // The most recently active first, each row with its own member's fields (a heartbeat
    // apart: the shared live state keeps times that coarsely).
    server.clock.advance(2000);
    // The "deconnexion" request serves as a heartbeat here: it renews the member's last activity.
    // Carl is seen at 2000 ms and Bob at 4000 ms from the start, so Bob is listed first.
    server.post(u"deconnexion"_s, {}, carl);
    server.clock.advance(2000);
    server.post(u"deconnexion"_s, {}, bob);
    HttpReply lobby = server.post(u"dialoguedirect"_s, {}, anna);
    // Three members are signed up but the count is 2: the one asking is left out of both the count
    // and the rows.
    QCOMPARE_EQ(lobby.xmlTexts(u"nbreconnectes"_s), QStringList { u"2"_s });
    QCOMPARE_EQ(lobby.xmlTexts(u"pseudo"_s), QStringList({ u"Bob"_s, u"Carl"_s }));
    QCOMPARE_EQ(lobby.xmlTexts(u"genre"_s), QStringList({ u"1"_s, u"2"_s }));
    server.clock.advance(2000);
    server.post(u"deconnexion"_s, {}, carl);
    QCOMPARE_EQ(server.post(u"dialoguedirect"_s, {}, anna).xmlTexts(u"pseudo"_s),
        QStringList({ u"Carl"_s, u"Bob"_s }));
    QCOMPARE_EQ(lobby.xmlTexts(u"region"_s), QStringList({ u"Bretagne"_s, u"Bretagne"_s }));
    QCOMPARE_EQ(lobby.xmlTexts(u"photo"_s).size(), 2);

    // Bob keeps beating; Carl goes silent for longer than the presence timeout.
    server.clock.advance(LiveState::TimeoutMs - 4000);
    server.post(u"deconnexion"_s, {}, bob);
    server.clock.advance(5000);
    lobby = server.post(u"dialoguedirect"_s, {}, anna);
    QCOMPARE_EQ(lobby.xmlTexts(u"nbreconnectes"_s), QStringList { u"1"_s });
    QCOMPARE_EQ(lobby.xmlTexts(u"pseudo"_s), QStringList { u"Bob"_s });
    QCOMPARE_EQ(lobby.xmlTexts(u"genre"_s), QStringList { u"1"_s });
}

void LiveTest::pollsFollowEveryWrite()
{
    // Each poll is asked just before the write that changes it and just after: an answer kept
    // from before the write would show.
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const auto annaLive = [&] { return liveCount(server, anna); };
    const auto bobLive = [&] { return liveCount(server, bob); };
    const auto annaMails
        = [&] { return field(server, u"nombremessagesbal"_s, u"nbremessages"_s, anna); };
    const auto bobAccepted = [&] { return field(server, u"duoaccepte"_s, u"duoaccepte"_s, bob); };
    // Asks whether the partner has left the duo: 0 while Anna is in it, 1 once she has gone, and
    // -1 if the answer holds no number.
    const auto bobDuoGone = [&] {
        return server.post(u"quitter2duo"_s, { { u"partenaire"_s, u"Anna"_s } }, bob)
            .object()
            .value(u"duoaccepte"_s)
            .toInt(-1);
    };
    // Lines of the duo, its heading included.
    const auto duoLines = [&](const QString &token, const QString &partner) {
        // The returned function runs long after this call, so it keeps its own copies of the token
        // and partner. Only the server is held by reference, and it lives as long as the test.
        return [&server, token, partner] {
            return int(server.post(u"conversationduo"_s, { { u"partenaire"_s, partner } }, token)
                           .array()
                           .size());
        };
    };
    const auto annaSeesBob = [&] {
        return int(server.post(u"dialoguedirect"_s, {}, anna).xmlTexts(u"pseudo"_s).size());
    };
    const auto as = [&](const QString &token, const QString &path, const Fields &fields) {
        // Returns the write without doing it, so that the steps can be listed first and run later.
        // The path and fields are copied because the arguments may be temporaries.
        return [&server, token, path, fields] {
            QCOMPARE_EQ(server.post(path, fields, token).status, 200);
        };
    };
    const auto first = [&](const QString &token, const QString &path, const QString &key) {
        const HttpReply list = server.post(path, {}, token);
        // Some lists come as XML and others as JSON, and the content type decides how the first
        // row is read. An empty list gives an empty string either way.
        if (list.contentType.startsWith("application/xml"))
            return list.xmlTexts(key).value(0);
        return list.array().at(0).toObject().value(key).toString();
    };
    // The write on the first row of the member's list `list`.
    const auto onFirst = [&](const QString &token, const QString &path, const QString &list) {
        // The row is looked up when the step runs, not when the table is built, since the row only
        // exists once the earlier steps have been carried out.
        return [=] { as(token, path, { { u"indice"_s, first(token, list, u"indice"_s) } })(); };
    };
    const Fields toAnna { { u"pseudo"_s, u"Anna"_s }, { u"message"_s, u"Salut"_s } };
    const Fields bobAsked { { u"auteur"_s, u"Bob"_s } };
    const Fields aboutBob { { u"pseudo"_s, u"Bob"_s } };
    const Fields aboutAnna { { u"pseudo"_s, u"Anna"_s } };
    const Fields withAnna { { u"partenaire"_s, u"Anna"_s } };
    const Fields withBob { { u"partenaire"_s, u"Bob"_s } };
    // What one poll must answer just before and just after the write of its step.
    struct Poll {
        std::function<int()> ask;
        int before, after;
    };
    struct Step {
        const char *write;
        std::function<void()> run;
        QList<Poll> polls;
    };
    // The steps form one story and cannot be reordered: each "before" is the state the earlier
    // steps left. Accepting the request, for example, takes Anna's count from 1 to 0 and Bob's
    // "duoaccepte" from 0 to 2, and his joining brings that back to 0. At the end the block hides
    // Bob's waiting message without deleting it, so unblocking brings Anna's count back to 1.
    const QList<Step> steps {
        { "live message", as(bob, u"areacontacter"_s, toAnna), { { annaLive, 0, 1 } } },
        { "message ignored", onFirst(anna, u"ignorer"_s, u"messages"_s),
            { { annaLive, 1, 0 }, { bobLive, 0, 1 } } },
        { "notice deleted", onFirst(bob, u"supprmess"_s, u"messages"_s), { { bobLive, 1, 0 } } },
        { "duo request", as(bob, u"demandeduolive"_s, aboutAnna), { { annaLive, 0, 1 } } },
        { "request abandoned", as(bob, u"abandonduo"_s, { { u"destinataire"_s, u"Anna"_s } }),
            { { annaLive, 1, 0 } } },
        { "duo request again", as(bob, u"demandeduolive"_s, aboutAnna), { { annaLive, 0, 1 } } },
        { "request accepted", as(anna, u"acceptationduo"_s, bobAsked),
            { { annaLive, 1, 0 }, { bobAccepted, 0, 2 } } },
        { "requester joined", as(bob, u"deconnexionduo"_s, withAnna), { { bobAccepted, 2, 0 } } },
        { "duo line", as(anna, u"envoimessageduo"_s, { withBob[0], { u"message"_s, u"Oui"_s } }),
            { { duoLines(bob, u"Anna"_s), 1, 2 }, { duoLines(anna, u"Bob"_s), 1, 2 } } },
        { "duo left", as(anna, u"quitterduo"_s, withBob), { { bobDuoGone, 0, 1 } } },
        { "mail",
            as(bob, u"envoimessage"_s, { { u"pseudo"_s, u"Anna"_s }, { u"area"_s, u"Un"_s } }),
            { { annaMails, 0, 1 } } },
        { "mail deleted", onFirst(anna, u"supprimermessage"_s, u"recupmessage"_s),
            { { annaMails, 1, 0 } } },
        { "live message again", as(bob, u"areacontacter"_s, toAnna), { { annaLive, 0, 1 } } },
        { "block", as(anna, u"bloquer"_s, aboutBob),
            { { annaLive, 1, 0 }, { annaSeesBob, 1, 0 } } },
        { "unblock", as(anna, u"debloquer"_s, aboutBob),
            { { annaLive, 0, 1 }, { annaSeesBob, 0, 1 } } },
    };
    const auto expect = [](const Step &step, const Poll &poll, int wanted, const char *when) {
        // Each call is a real request, so the answer is kept for both the comparison and the
        // message. A mismatch leaves only this function: it is recorded and the remaining steps
        // still run.
        const int got = poll.ask();
        QVERIFY2(got == wanted,
            qPrintable(u"%1, %2: %3 instead of %4"_s.arg(step.write, when).arg(got).arg(wanted)));
    };
    for (const Step &step : steps) {
        // These polls do more than check the starting value: they give the server the chance to
        // keep an answer that the write must then make stale.
        for (const Poll &poll : step.polls)
            expect(step, poll, poll.before, "before");
        step.run();
        for (const Poll &poll : step.polls)
            expect(step, poll, poll.after, "after");
    }
}

void LiveTest::presenceIsSharedBetweenProcesses()
{
    VELUNOR_PG_PAIR(first, second);
    // Anna signs up on one server and Bob on the other, so each can only appear in the other's
    // lobby if presence passes between the two.
    const QString anna = first.signUp(u"Anna"_s, u"2"_s);
    const QString bob = second.signUp(u"Bob"_s);
    // Each process publishes what it has seen every few seconds.
    QTRY_COMPARE_WITH_TIMEOUT(first.post(u"dialoguedirect"_s, {}, anna).xmlTexts(u"pseudo"_s),
        QStringList { u"Bob"_s }, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(second.post(u"dialoguedirect"_s, {}, bob).xmlTexts(u"pseudo"_s),
        QStringList { u"Anna"_s }, 10000);
    // A token issued by one process works on the other.
    QCOMPARE_EQ(second.post(u"nombremessagesbal"_s, {}, anna).status, 200);
    // Bob leaves through the second server, and the first has to drop him from Anna's lobby.
    second.post(u"coupure"_s, {}, bob);
    QTRY_COMPARE_WITH_TIMEOUT(
        first.post(u"dialoguedirect"_s, {}, anna).xmlTexts(u"pseudo"_s), QStringList(), 10000);
    // Neither keeps answers the other's writes could change: both know by now they share. With
    // the live state in Redis a write is told to the other process by a message, which may
    // still be on its way when the poll comes (under load, a few ms): it is given a bounded wait.
    const int messageWayMs = RedisInstance::wanted() ? 1000 : 0;
    const QString carl = first.signUp(u"Carl"_s);
    const Fields toAnna { { u"pseudo"_s, u"Anna"_s }, { u"message"_s, u"Salut"_s } };
    // Both directions are tried, so each server is once the writer and once the reader. Carl's
    // token comes from the first server and has to be accepted by the second as well.
    for (ServerFixture *reader : { &first, &second }) {
        ServerFixture *writer = reader == &first ? &second : &first;
        // The messages of both rounds add up, so the count is compared with the one just read: 0
        // to 1 in the first round, 1 to 2 in the second. This poll is also the answer the reader
        // might wrongly keep.
        const int before = liveCount(*reader, anna);
        QCOMPARE_EQ(writer->post(u"areacontacter"_s, toAnna, carl).status, 200);
        if (messageWayMs == 0)
            QCOMPARE_EQ(liveCount(*reader, anna), before + 1);
        else
            QTRY_COMPARE_WITH_TIMEOUT(liveCount(*reader, anna), before + 1, messageWayMs);
    }
}

QTEST_GUILESS_MAIN(LiveTest)
#include "tst_live.moc"
