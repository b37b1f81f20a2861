/*
 * Checks how typed calls turn server answers into values and how a screen keeps track of the calls
 * it makes. The decoding tests need no network: they build a call from ops, hand a literal body to
 * its decoder and look at the fields that come out. The screen tests open a Probe on a TestEnv,
 * which records what was sent and lets the test deliver or fail an answer. The operation name is
 * the link between a screen's call and the answer given to it.
 */
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/ops/shell.h"
#include "app/ops/signin.h"
#include "app/screen.h"
#include "testenv.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers of the wrong shape, as a broken or hostile server could send them.
const QList<QByteArray> malformed { ""_ba, "not json"_ba, "[1,2]"_ba, "\"text\""_ba, "42"_ba,
    "null"_ba, "{\"valider\":"_ba, "<a><b>"_ba, QByteArray(3 * 1024 * 1024, '{') };

// Runs the call's own decoder on the body, so nothing is sent. Answer is deduced from the call,
// which keeps each result in its own type.
template <typename Answer> Answer decode(const ops::Call<Answer> &call, const QByteArray &body)
{
    return call.decode(body);
}

/// A screen whose operations are the test's.
class Probe : public Screen {
public:
    using Screen::ask;
    using Screen::poll;
    using Screen::send;
    QList<QByteArray> answers;
    std::function<void()> onRemoved;

protected:
    void removed() override
    {
        // The busy test removes its screen without setting a handler, and calling an empty
        // std::function throws.
        if (onRemoved)
            onRemoved();
    }
};

// A read whose decoder hands the body back unchanged, so the name is what tells several of them
// apart when an answer is delivered.
const ops::Call<QByteArray> echo(const QString &name)
{
    return { ops::reading(name), [](const QByteArray &body) { return body; } };
}

} // namespace

class TestOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void malformedAnswersGiveNothingUsable()
    {
        // Valid JSON of another shape, markup cut short and 3 MiB of opening braces must all end
        // in the neutral value of each answer: false, zero, a null text or an empty list.
        for (const QByteArray &body : malformed) {
            QVERIFY(!decode(ops::loginpseudo({}, {}), body).usable());
            QVERIFY(!decode(ops::insertioninscrits({}), body).usable());
            QVERIFY(!decode(ops::verifvillecodepostal({}, {}), body).matches);
            QVERIFY(!decode(ops::duoaccepte(), body).accepted);
            const ops::ContactCheck check = decode(ops::lecontacterlive({}), body);
            QVERIFY(!check.unread && !check.alreadyAsked && !check.mayAsk);
            const ops::DuoRequestAnswer duo = decode(ops::demandeduolive({}), body);
            QVERIFY(!duo.alreadyAsked && !duo.limitReached && !duo.partnerInDuo);
            QVERIFY(decode(ops::nombremessagesbal(), body).count.isNull());
            QVERIFY(decode(ops::nbremessagesLobby(), body).count.isNull());
            const ops::Lobby lobby = decode(ops::dialoguedirect(), body);
            QVERIFY(lobby.connectes.isEmpty() && lobby.nbreconnectes == 0);
            QVERIFY(decode(ops::messages(), body).rows.isEmpty());
            QVERIFY(decode(ops::checkVersion(), body).version.isNull());
            // An empty list passes as well as rows without fields; what is ruled out is a row with
            // content.
            for (const Record &r : decode(ops::troisdemandes(), body).reponses)
                QVERIFY(r.isEmpty());
        }
    }

    // The wire compares codes loosely and sends counts as numbers or texts.
    void looseCodes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<bool>("inDuo");
        QTest::newRow("numbers") << R"({"nbreduo":3,"duoencours":1})"_ba << true << true;
        QTest::newRow("texts") << R"({"nbreduo":"3","duoencours":"1"})"_ba << true << true;
        // The limit is reached at three: a nbreduo of 2 stays below it, while 3 and "3" both set
        // it.
        QTest::newRow("two pending") << R"({"nbreduo":2,"duoencours":0})"_ba << false << false;
        // The array isn't unwrapped to reach the 1 inside it, so it counts as no match, like the
        // word.
        QTest::newRow("not numbers") << R"({"nbreduo":"x","duoencours":[1]})"_ba << false << false;
        // Unlike the lobby's rows, codes are not searched for in depth: the 3 inside r leaves the
        // limit unset.
        QTest::newRow("nested") << R"({"r":{"nbreduo":3}})"_ba << false << false;
    }
    void looseCodes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, limit);
        QFETCH(bool, inDuo);
        const ops::DuoRequestAnswer answer = decode(ops::demandeduolive(u"Zoe"_s), body);
        QCOMPARE(answer.limitReached, limit);
        QCOMPARE(answer.partnerInDuo, inDuo);
    }

    // Rows are found at any depth; the count only where it belongs.
    void lobbyWithUnexpectedNesting()
    {
        const ops::Lobby lobby = decode(ops::dialoguedirect(),
            "<dialoguedirect><x><nbreconnectes>9</nbreconnectes></x>"
            "<reponseconnectes><y><nbreconnectes>8</nbreconnectes></y></reponseconnectes>"
            "<z><connecte><pseudo>Paul</pseudo><connecte/></connecte></z></dialoguedirect>");
        // The 9 lies outside reponseconnectes and the 8 one level too deep inside it, so neither
        // is taken and the count stays 0.
        QCOMPARE(lobby.nbreconnectes, 0);
        // The outer connecte and the empty one nested in it are a row each, hence two, with the
        // outer one first.
        QCOMPARE(lobby.connectes.size(), 2);
        QCOMPARE(lobby.connectes.first().value(u"pseudo"_s).toString(), u"Paul"_s);
    }

    void requestsCarryTheirPathAndWhetherTheyWrite()
    {
        // The path is independent of the function's name: nbremessagesLobby asks for
        // login/nbremessages.
        QCOMPARE(ops::nbremessagesLobby().request.operation.path, u"login/nbremessages"_s);
        QCOMPARE(ops::demandeduoliveAbandon(u"a"_s, u"b"_s).operation.path,
            u"plusdetroisdemandesduo/demandeduolive"_s);
        QVERIFY(ops::areacontacter(u"a"_s, u"b"_s).writes);
        QVERIFY(ops::loginpseudo(u"a"_s, u"b"_s).request.writes);
        QVERIFY(!ops::deconnexion().writes);
        QVERIFY(!ops::dialoguedirect().request.writes);
    }

    // Busy counts what the member waits for, not the screen's own polls.
    void busyFollowsAwaitedAnswersOnly()
    {
        TestEnv env;
        std::unique_ptr<Probe> screen(env.open<Probe>(u"probe"_s));
        screen->poll(echo(u"polled"_s), [](const QByteArray &) {});
        QVERIFY(!screen->isBusy());
        // Two calls are awaited so that busy has to outlast the first answer: two waiting, one
        // after "first" is answered, none once "second" fails. A failure ends the wait just as an
        // answer does.
        screen->ask(echo(u"first"_s), [](const QByteArray &) {});
        screen->ask(echo(u"second"_s), [](const QByteArray &) {});
        QVERIFY(screen->isBusy());
        QVERIFY(env.net->reply(u"first"_s, "{}"));
        QVERIFY(screen->isBusy());
        QVERIFY(env.net->fail(u"second"_s));
        QVERIFY(!screen->isBusy());
        screen->ask(echo(u"third"_s), [](const QByteArray &) {});
        screen->remove(); // leaving drops it and the busy state with it
        QVERIFY(!screen->isBusy());
    }

    // The removal handling may still tell the server that the member leaves.
    void removalMaySendFireAndForget()
    {
        TestEnv env;
        std::unique_ptr<Probe> screen(env.open<Probe>(u"probe"_s));
        // Set before remove(), which runs it; a send made from inside the handler must still go
        // out.
        screen->onRemoved = [&] { screen->send(ops::coupure()); };
        screen->remove();
        QCOMPARE(env.net->names(), QStringList { u"coupure"_s });
        screen->send(ops::coupure()); // once ended, nothing more goes out
        QCOMPARE(env.net->count(u"coupure"_s), 1);
    }
};

QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
