// Blocks cut every path between two members both ways and are undone by unblocking; reports
// are stored once a day per pair with their evidence; a suspended member cannot sign in.
#include "pgcluster.h"
#include "serverfixture.h"
#include "storage/database.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks blocking, reporting and suspension from the side of the members who would notice them, on
// each storage engine. Pair holds two signed-in members and turns many requests into maps of yes
// and no, so a whole situation is compared in one step. The main blocking and suspension checks
// first establish that the members can see or reach each other, since an empty list proves nothing
// if it was empty before. Moderation runs as a separate process on the fixture's storage, so the
// running server learns of a suspension only through what both share; some checks therefore retry
// or move the clock.
class SafetyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blockCutsEveryPathUntilUnblocked_data() { ServerFixture::addEngineRows(); }
    void blockCutsEveryPathUntilUnblocked();
    void blockEndsTheDuoAndTheWatching_data() { ServerFixture::addEngineRows(); }
    void blockEndsTheDuoAndTheWatching();
    void blockerIsToldAndBlockedMailHides_data() { ServerFixture::addEngineRows(); }
    void blockerIsToldAndBlockedMailHides();
    void blockedList_data() { ServerFixture::addEngineRows(); }
    void blockedList();
    void reportOncePerDayWithEvidence_data() { ServerFixture::addEngineRows(); }
    void reportOncePerDayWithEvidence();
    void sameDayReportsAddUpWithoutGaps_data() { ServerFixture::addEngineRows(); }
    void sameDayReportsAddUpWithoutGaps();
    void suspendedMemberCannotSignIn_data() { ServerFixture::addEngineRows(); }
    void suspendedMemberCannotSignIn();
    void suspendedMemberLeavesEveryList_data() { ServerFixture::addEngineRows(); }
    void suspendedMemberLeavesEveryList();
};

namespace {

// Takes the member who receives the crush first and the one who sends it second: Anna, Bob counts
// what Bob sent to Anna.
constexpr char crushCount[]
    = "SELECT count(*) FROM interests i JOIN members o ON o.id = i.owner_id "
      "JOIN members v ON v.id = i.visitor_id "
      "WHERE o.pseudo = ? AND v.pseudo = ? AND i.crush = 1";
constexpr char reportRows[] = "SELECT count(*) FROM reports";
// In order of id, so the first row read is the first report made.
constexpr char reportEvidence[] = "SELECT evidence, reason, body FROM reports ORDER BY id";

// Keeps the order and length of the array: an item without the key gives an empty string and is
// not skipped, so the size of the result is the number of items.
QStringList field(const QJsonArray &array, const QString &key)
{
    QStringList out;
    for (const auto &item : array)
        out << item.toObject().value(key).toString();
    return out;
}

// Refers to the fixture without owning it, so the server must outlive the pair. The tokens are
// fixed at creation, and a test that lets them run out has to sign in again.
struct Pair {
    ServerFixture &server;
    QString a, b; // tokens of Anna and Bob
    // Only ever goes from true to false: each round is combined with the earlier ones, so a single
    // check at the end covers them all.
    bool ordinaryAnswers = true;
    // The number sets the rounds apart. Live messages are not deleted between rounds, so a fixed
    // text could be found again from an earlier one.
    QString text(int n) const { return u"bonjour %1"_s.arg(n); }

    HttpReply asA(const QString &path, const Fields &f = {}) { return server.post(path, f, a); }
    HttpReply asB(const QString &path, const Fields &f = {}) { return server.post(path, f, b); }

    /// Bob tries every way to reach Anna; what of it shows on Anna's side.
    QMap<QString, bool> bobReachesAnna(int n)
    {
        QMap<QString, bool> seen;
        // Every answer Bob gets is the ordinary one, blocked or not.
        const int live
            = asB(u"areacontacter"_s, { { u"pseudo"_s, u"Anna"_s }, { u"message"_s, text(n) } })
                  .status;
        // All three counters must be zero, blocked or not. A duo left over from the previous round
        // could change them, hence the abandonduo below.
        const QJsonObject duo = asB(u"demandeduolive"_s, { { u"pseudo"_s, u"Anna"_s } }).object();
        const int mail
            = asB(u"lecontacterbal"_s, { { u"pseudo"_s, u"Anna"_s }, { u"textarea"_s, text(n) } })
                  .status;
        ordinaryAnswers = ordinaryAnswers && live == 200 && mail == 200
            && duo
                == QJsonObject(
                    { { u"dejaduo"_s, 0 }, { u"nbreduo"_s, 0 }, { u"duoencours"_s, 0 } });
        // The answers to the crush and the visit are not looked at here; their effect is read from
        // the interests table and from Anna's list of visitors.
        asB(u"requetecoupdecoeur"_s, { { u"pseudo"_s, u"Anna"_s } });
        asB(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Anna"_s } });
        const QStringList rows = asA(u"messages"_s).xmlTexts(u"message"_s);
        seen[u"live"_s] = rows.contains(text(n));
        seen[u"duo"_s] = rows.contains(u"Bob vous a demande en duo"_s);
        seen[u"mail"_s] = field(asA(u"recupmessage"_s).array(), u"auteur"_s).contains(u"Bob"_s);
        // Read from the table and not through a page, so a crush that was stored but hidden would
        // still be noticed.
        seen[u"crush"_s] = server.db().scalar(crushCount, { u"Anna"_s, u"Bob"_s }).toInt() == 1;
        seen[u"visit"_s]
            = field(asA(u"coupdefoudre"_s).array(), u"pseudovisiteur"_s).contains(u"Bob"_s);
        // Tidy up so that the next round starts clean.
        asB(u"abandonduo"_s, { { u"destinataire"_s, u"Anna"_s } });
        // Empties both tables for everyone, which suits only tests where no other member's
        // interests or mails matter.
        server.db().run("DELETE FROM interests");
        server.db().run("DELETE FROM mails");
        return seen;
    }

    /// Where each sees the other: lobby, members list, search, chat room.
    QMap<QString, bool> seeEachOther()
    {
        QMap<QString, bool> seen;
        auto both = [&](const QString &path, const QString &element, const Fields &f = {}) {
            const bool aSeesB = asA(path, f).xmlTexts(element).contains(u"Bob"_s);
            const bool bSeesA = asB(path, f).xmlTexts(element).contains(u"Anna"_s);
            // Gives 2 when both see each other, 1 when only one does and 0 when neither does. The
            // callers ask for 2.
            return aSeesB && bSeesA ? 2 : aSeesB || bSeesA ? 1 : 0;
        };
        seen[u"lobby"_s] = both(u"dialoguedirect"_s, u"pseudo"_s) == 2;
        seen[u"list"_s] = both(u"inscrits"_s, u"pseudo"_s) == 2;
        seen[u"room"_s] = both(u"recuperationpseudo"_s, u"pseudo"_s) == 2;
        // Searched in lower case, once by the start of a name and once by the whole name, and
        // expected to find the names as written.
        seen[u"search"_s]
            = field(asA(u"recuppseudo"_s, { { u"pseudo"_s, u"bo"_s } }).array(), u"pseudo"_s)
                  .contains(u"Bob"_s)
            && field(asB(u"recuppseudo"_s, { { u"pseudo"_s, u"anna"_s } }).array(), u"pseudo"_s)
                   .contains(u"Anna"_s);
        return seen;
    }
};

} // namespace

void SafetyTest::blockCutsEveryPathUntilUnblocked()
{
    VELUNOR_FIXTURE(server);
    Pair p { server, server.signUp(u"Anna"_s, u"2"_s), server.signUp(u"Bob"_s) };
    // Not part of the pair: Carl shows later that the block has not emptied Anna's lists of
    // everyone.
    server.signUp(u"Carl"_s);
    p.asA(u"insertionpseudodanschatroom"_s);
    p.asB(u"insertionpseudodanschatroom"_s);
    // These names must match the keys filled in by Pair, because the maps are compared whole: a
    // missing or extra key fails like a wrong value.
    const QStringList paths { u"crush"_s, u"duo"_s, u"live"_s, u"mail"_s, u"visit"_s };
    const QStringList places { u"list"_s, u"lobby"_s, u"room"_s, u"search"_s };
    auto all = [](const QStringList &keys, bool value) {
        QMap<QString, bool> m;
        for (const QString &k : keys)
            m[k] = value;
        return m;
    };
    QCOMPARE_EQ(p.bobReachesAnna(1), all(paths, true));
    // Retried for up to 15 seconds, since the lists may take a moment to show members who have
    // just arrived.
    QTRY_COMPARE_WITH_TIMEOUT(p.seeEachOther(), all(places, true), 15000);

    // A live row and a visit from before the block go out of Anna's lists too.
    p.asB(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Anna"_s } });
    // Includes the live message of round 1, which was not tidied away. The block must bring this
    // number down as well as hide the row.
    const qint64 before
        = p.asA(u"login/nbremessages"_s).object().value(u"nombremessage"_s).toInteger();
    QCOMPARE_EQ(p.asA(u"bloquer"_s, { { u"pseudo"_s, u"Bob"_s } }).status, 200);
    QVERIFY(!p.asA(u"messages"_s).xmlTexts(u"message"_s).contains(p.text(1)));
    QCOMPARE_EQ(p.asA(u"coupdefoudre"_s).array(), QJsonArray());
    QCOMPARE_LT(
        p.asA(u"login/nbremessages"_s).object().value(u"nombremessage"_s).toInteger(), before);

    QCOMPARE_EQ(p.bobReachesAnna(2), all(paths, false));
    QCOMPARE_EQ(p.seeEachOther(), all(places, false));
    // Bob is told what a member who does not read would tell: last message and mail unread.
    QCOMPARE_EQ(
        p.asB(u"lecontacterlive"_s, { { u"pseudo"_s, u"Anna"_s } }).object().value(u"lu"_s), 1);
    QCOMPARE_EQ(p.asB(u"recherche/nbremessages"_s,
                     { { u"indicepseudo"_s, server.memberNumber(u"Anna"_s) } })
                    .object()
                    .value(u"message"_s),
        u"un"_s);
    // Anna cannot reach Bob either, and a third member is untouched.
    p.asA(u"areacontacter"_s, { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"toi"_s } });
    QVERIFY(!p.asB(u"messages"_s).xmlTexts(u"message"_s).contains(u"toi"_s));
    // The lobby may be a copy refreshed a few times a second (live state shared through Redis).
    QTRY_VERIFY_WITH_TIMEOUT(
        p.asA(u"dialoguedirect"_s).xmlTexts(u"pseudo"_s).contains(u"Carl"_s), 2000);
    // Only the blocker unblocks.
    p.asB(u"debloquer"_s, { { u"pseudo"_s, u"Anna"_s } });
    // Bob's request to unblock changes nothing, because the block is Anna's.
    QCOMPARE_EQ(p.seeEachOther(), all(places, false));

    QCOMPARE_EQ(p.asA(u"debloquer"_s, { { u"pseudo"_s, u"Bob"_s } }).status, 200);
    // A third number, so that neither the message of round 1 nor the one refused in round 2 can be
    // taken for a new arrival.
    QCOMPARE_EQ(p.bobReachesAnna(3), all(paths, true));
    QTRY_COMPARE_WITH_TIMEOUT(p.seeEachOther(), all(places, true), 15000);
    // Covers all three rounds: Bob got the same answers before, during and after the block, so
    // they did not give it away.
    QVERIFY(p.ordinaryAnswers);
    // Blocking oneself is a bad request, while an unknown name is not found.
    QCOMPARE_EQ(p.asA(u"bloquer"_s, { { u"pseudo"_s, u"Anna"_s } }).status, 400);
    QCOMPARE_EQ(p.asA(u"bloquer"_s, { { u"pseudo"_s, u"Personne"_s } }).status, 404);
}

void SafetyTest::blockEndsTheDuoAndTheWatching()
{
    VELUNOR_FIXTURE(server);
    Pair p { server, server.signUp(u"Anna"_s, u"2"_s), server.signUp(u"Bob"_s) };
    p.asA(u"demandeduolive"_s, { { u"pseudo"_s, u"Bob"_s } });
    QCOMPARE_EQ(p.asB(u"acceptationduo"_s, { { u"auteur"_s, u"Anna"_s } }).status, 200);
    // In this answer a duoaccepte of 0 stands for a duo in progress. A missing field gives -1 and
    // so reads as no duo.
    auto inDuo = [&] {
        return p.asB(u"quitter2duo"_s, { { u"partenaire"_s, u"Anna"_s } })
                   .object()
                   .value(u"duoaccepte"_s)
                   .toInt(-1)
            == 0;
    };
    QVERIFY(inDuo());
    p.asA(u"insertionpseudodanschatroom"_s);
    p.asB(u"insertionpseudodanschatroom"_s);
    // Anna's camera has to be on before Bob can watch: the 1 expected from ilaunecamoupas below is
    // what he gets when the watch is accepted.
    p.asA(u"camoupascam"_s, { { u"cam"_s, u"1"_s } });
    p.asB(u"jenvoimonmessage"_s, { { u"message"_s, u"coucou"_s } });
    const Fields watchAnna { { u"infocam"_s, u"cam1"_s }, { u"pseudo"_s, u"Anna"_s } };
    QCOMPARE_EQ(p.asB(u"ilaunecamoupas"_s, watchAnna).object().value(u"ligne"_s), 1);
    QCOMPARE_EQ(
        field(p.asA(u"quelpseudomematte"_s).array(), u"pseudo"_s), QStringList { u"Bob"_s });

    // Here the watcher is the one who blocks, the opposite direction to the test above, so Anna
    // loses the duo and her watcher through a block she did not make.
    p.asB(u"bloquer"_s, { { u"pseudo"_s, u"Anna"_s } });
    QVERIFY(!inDuo());
    QCOMPARE_EQ(p.asA(u"quelpseudomematte"_s).array(), QJsonArray());
    // Bob's "coucou" was written in the room before the block and has to leave Anna's view too.
    QCOMPARE_EQ(p.asA(u"recuperationmessages"_s).array(), QJsonArray());
    // Watching again is refused quietly, as for a member without a camera.
    QCOMPARE_EQ(p.asB(u"ilaunecamoupas"_s, watchAnna).object().value(u"ligne"_s), 0);
    QCOMPARE_EQ(p.asA(u"quelpseudomematte"_s).array(), QJsonArray());
    QCOMPARE_EQ(
        p.asA(u"ilaunecamoupas"_s, { { u"infocam"_s, u"cam1"_s }, { u"pseudo"_s, u"Bob"_s } })
            .object()
            .value(u"ligne"_s),
        0);
    QCOMPARE_EQ(p.asB(u"quelpseudomematte"_s).array(), QJsonArray());
    // The watch went with the block, it was not only hidden: unblocked, Anna has no watcher.
    p.asB(u"debloquer"_s, { { u"pseudo"_s, u"Anna"_s } });
    // Anna's list was already empty during the block. Only after unblocking can a deleted watch be
    // told from a hidden one.
    QCOMPARE_EQ(p.asA(u"quelpseudomematte"_s).array(), QJsonArray());
}

void SafetyTest::blockerIsToldAndBlockedMailHides()
{
    VELUNOR_FIXTURE(server);
    Pair p { server, server.signUp(u"Anna"_s, u"2"_s), server.signUp(u"Bob"_s) };
    p.asB(u"lecontacterbal"_s, { { u"pseudo"_s, u"Anna"_s }, { u"textarea"_s, u"salut"_s } });
    // Kept now because the mail leaves the list during the block, and its number is still needed
    // to try opening it and replying to it.
    const QString mail = p.asA(u"recupmessage"_s).array().first()[u"indice"_s].toString();
    // Three views of the same mail that must agree: the authors listed, the number of mails and
    // the status when it is opened. They go from Bob, 1, 200 to empty, 0, 404 during the block and
    // back again.
    auto mailbox = [&] {
        return QStringList { field(p.asA(u"recupmessage"_s).array(), u"auteur"_s).join(u','),
            QString::number(
                p.asA(u"nombremessagesbal"_s).object().value(u"nbremessages"_s).toInt()),
            QString::number(
                p.asA(u"liremessagebal/infomessage"_s, { { u"indice"_s, mail } }).status) };
    };
    // The flag chooses who looks: with true Anna reads Bob's profile, with false Bob reads hers. A
    // missing field gives -1, so the 0 expected for Bob means that the field is present and says
    // no.
    auto profileSaysBlocked = [&](bool byAnna) {
        const Fields f { { u"pseudo"_s, byAnna ? u"Bob"_s : u"Anna"_s } };
        return (
            byAnna ? p.asA(u"voirprofil/recupprofil"_s, f) : p.asB(u"voirprofil/recupprofil"_s, f))
            .object()
            .value(u"bloque"_s)
            .toInt(-1);
    };
    const QStringList shown { u"Bob"_s, u"1"_s, u"200"_s };
    QCOMPARE_EQ(mailbox(), shown);
    QCOMPARE_EQ(profileSaysBlocked(true), 0);

    p.asA(u"bloquer"_s, { { u"pseudo"_s, u"Bob"_s } });
    QCOMPARE_EQ(mailbox(), (QStringList { QString(), u"0"_s, u"404"_s }));
    QCOMPARE_EQ(profileSaysBlocked(true), 1);
    QCOMPARE_EQ(profileSaysBlocked(false), 0); // Bob is told nothing
    // Anna's own attempts to reach Bob are refused and she is told why.
    const QJsonObject refused { { u"ok"_s, 0 }, { u"bloque"_s, 1 } };
    // Five ways of sending text, each with its own field names, and a different text in each so
    // that an arrival could be traced. The last one replies to the mail the block hides, and is
    // still told of the block.
    const QList<std::pair<QString, Fields>> sends {
        { u"areacontacter"_s, { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"m1"_s } } },
        { u"arearepondrelive"_s, { { u"auteur"_s, u"Bob"_s }, { u"textearea"_s, u"m2"_s } } },
        { u"lecontacterbal"_s, { { u"pseudo"_s, u"Bob"_s }, { u"textarea"_s, u"m3"_s } } },
        { u"envoimessage"_s, { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, u"m4"_s } } },
        { u"repondrebals"_s,
            { { u"pseudo"_s, u"Bob"_s }, { u"indice"_s, mail }, { u"repmessage"_s, u"m5"_s } } },
    };
    for (const auto &[path, fields] : sends)
        QCOMPARE_EQ(p.asA(path, fields).object(), refused);
    // The same refusal in another form: a crush reports through ligne where the messages use ok.
    QCOMPARE_EQ(p.asA(u"requetecoupdecoeur"_s, { { u"pseudo"_s, u"Bob"_s } }).object(),
        QJsonObject({ { u"ligne"_s, 0 }, { u"bloque"_s, 1 } }));
    // Owner Bob, visitor Anna: the refused crush must not have been stored behind the answer.
    QCOMPARE_EQ(server.db().scalar(crushCount, { u"Bob"_s, u"Anna"_s }).toInt(), 0);

    p.asA(u"debloquer"_s, { { u"pseudo"_s, u"Bob"_s } });
    // The full expected state returns, count included, although the mail was opened before the
    // block. The number is thus of mails held, not of unread ones.
    QCOMPARE_EQ(mailbox(), shown); // the mail comes back; nothing sent meanwhile arrived
    // Covers the three texts sent as mail, m3 to m5. The live ones, m1 and m2, are looked for
    // separately below.
    QCOMPARE_EQ(field(p.asB(u"recupmessage"_s).array(), u"auteur"_s), QStringList());
    const QStringList bobsLive = p.asB(u"messages"_s).xmlTexts(u"message"_s);
    QVERIFY(!bobsLive.contains(u"m1"_s) && !bobsLive.contains(u"m2"_s));
    QCOMPARE_EQ(profileSaysBlocked(true), 0);
}

void SafetyTest::blockedList()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    server.signUp(u"Bob"_s);
    server.signUp(u"Carl"_s);
    // Bob is blocked twice. The repeat is answered 200 like the first, and the list still has two
    // entries.
    for (const QString &who : { u"Bob"_s, u"Carl"_s, u"Bob"_s })
        QCOMPARE_EQ(server.post(u"bloquer"_s, { { u"pseudo"_s, who } }, anna).status, 200);
    const QJsonArray list = server.post(u"bloques"_s, {}, anna).array();
    QCOMPARE_EQ(field(list, u"pseudo"_s).size(), 2);
    // Looks for the name anywhere in the list, so the test does not depend on the order of the
    // entries.
    QVERIFY(field(list, u"pseudo"_s).contains(u"Bob"_s));
    QVERIFY(list.first().toObject().value(u"photoa"_s).toString().startsWith(u"http"_s));
    server.post(u"debloquer"_s, { { u"pseudo"_s, u"Bob"_s } }, anna);
    QCOMPARE_EQ(
        field(server.post(u"bloques"_s, {}, anna).array(), u"pseudo"_s), QStringList { u"Carl"_s });
}

void SafetyTest::reportOncePerDayWithEvidence()
{
    VELUNOR_FIXTURE(server);
    Pair p { server, server.signUp(u"Anna"_s, u"2"_s), server.signUp(u"Bob"_s) };
    // Gives the report something to keep: a live message from Bob, a mail from him and a mail from
    // Anna to him.
    p.asB(u"areacontacter"_s, { { u"pseudo"_s, u"Anna"_s }, { u"message"_s, u"menace live"_s } });
    p.asB(u"lecontacterbal"_s, { { u"pseudo"_s, u"Anna"_s }, { u"textarea"_s, u"menace mail"_s } });
    p.asA(u"lecontacterbal"_s, { { u"pseudo"_s, u"Bob"_s }, { u"textarea"_s, u"laisse-moi"_s } });
    // Folds the outcome into one number: 1 for a stored report, 0 for a repeat, and the negated
    // status for a refusal, so -400 cannot be confused with either.
    auto report = [&](const QString &token, const QString &who, const QString &reason) {
        const HttpReply r = server.post(u"signaler"_s,
            { { u"pseudo"_s, who }, { u"motif"_s, reason }, { u"commentaire"_s, u"il insiste"_s } },
            token);
        return r.status == 200 ? r.object().value(u"signale"_s).toInt(-1) : -r.status;
    };
    QCOMPARE_EQ(report(p.a, u"Bob"_s, u"harcelement"_s), 1);
    QCOMPARE_EQ(report(p.a, u"Bob"_s, u"harcelement"_s), 0); // the same, the same day
    // This pair has already reported today, yet an unknown reason is still refused with 400 and is
    // not passed off as a repeat.
    QCOMPARE_EQ(report(p.a, u"Bob"_s, u"spam"_s), -400);
    QCOMPARE_EQ(report(p.a, u"Anna"_s, u"autre"_s), -400);
    QCOMPARE_EQ(report(p.a, u"Personne"_s, u"autre"_s), -404);
    // The direction counts: Bob reporting Anna is separate from Anna reporting Bob, which makes
    // two rows in all.
    QCOMPARE_EQ(report(p.b, u"Anna"_s, u"fauxprofil"_s), 1); // another pair
    QCOMPARE_EQ(server.db().scalar(reportRows).toInt(), 2);
    // A whole day, 86,400,000 ms, so the date changes whatever time the clock showed.
    server.clock.advance(24 * 3600 * 1000);
    // Signs in again so that the report of the next day does not rest on a session opened a day
    // earlier.
    const QString bobAgain
        = server.post(u"loginpseudo"_s, { { u"pseudo"_s, u"Bob"_s }, { u"passe"_s, u"secret1"_s } })
              .object()
              .value(u"token"_s)
              .toString();
    QCOMPARE_EQ(report(bobAgain, u"Anna"_s, u"mineur"_s), 1); // the next day

    QSqlQuery &row = server.db().run(reportEvidence);
    QVERIFY(row.next());
    const QJsonObject proof = QJsonDocument::fromJson(row.value(0).toByteArray()).object();
    QCOMPARE_EQ(row.value(1).toString(), u"harcelement"_s);
    QCOMPARE_EQ(row.value(2).toString(), u"il insiste"_s);
    row.finish();
    // Only Bob's live message is expected. The mail below holds both directions, with Anna's later
    // answer first, so a moderator can read the exchange.
    QCOMPARE_EQ(
        field(proof.value(u"live"_s).toArray(), u"texte"_s), QStringList { u"menace live"_s });
    QCOMPARE_EQ(field(proof.value(u"courrier"_s).toArray(), u"texte"_s),
        QStringList({ u"laisse-moi"_s, u"menace mail"_s }));
}

namespace {

/// Runs `velunor-server moderate` on the fixture's storage.
QString moderate(const ServerFixture &server, const QStringList &command, int *status = nullptr)
{
    // The engine, directory and connection come from the running fixture, so the command works on
    // the very data the server is using.
    const ServerConfig c = server.config();
    QStringList args { u"moderate"_s, u"--data"_s, c.dataDir, u"--db"_s, c.engine };
    if (!c.pgConnInfo.isEmpty())
        args << u"--pg"_s << c.pgConnInfo;
    QProcess process;
    process.start(qEnvironmentVariable("VELUNOR_SERVER_BIN"), args + command);
    // Blocks for at most 30 seconds. The exit code is read only when the caller asks for it, and
    // what is returned is standard output alone, so error text does not reach the comparisons.
    process.waitForFinished(30000);
    if (status)
        *status = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void SafetyTest::sameDayReportsAddUpWithoutGaps()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    server.signUp(u"Carl"_s);
    auto report = [&](const QString &token, const QString &who, const QString &reason,
                      const QString &text) {
        return server
            .post(u"signaler"_s,
                { { u"pseudo"_s, who }, { u"motif"_s, reason }, { u"commentaire"_s, text } }, token)
            .object()
            .value(u"signale"_s)
            .toInt(-1);
    };
    QCOMPARE_EQ(report(anna, u"Bob"_s, u"harcelement"_s, u"il insiste"_s), 1);
    QCOMPARE_EQ(report(anna, u"Bob"_s, u"fauxprofil"_s, u"photos volées"_s), 1);
    // The reason is the same as in the first report but the text is new, so it is added. The next
    // line repeats both reason and text, and is the only one answered 0.
    QCOMPARE_EQ(report(anna, u"Bob"_s, u"harcelement"_s, u"encore"_s), 1);
    QCOMPARE_EQ(report(anna, u"Bob"_s, u"fauxprofil"_s, u"photos volées"_s), 0);
    QCOMPARE_EQ(report(anna, u"Carl"_s, u"autre"_s, {}), 1);
    QCOMPARE_EQ(report(bob, u"Anna"_s, u"mineur"_s, {}), 1);

    // One report per pair and day, numbered 1, 2, 3 as the moderator reads them.
    const QStringList open = moderate(server, { u"list"_s }).split(u'\n', Qt::SkipEmptyParts);
    // Six requests give three reports: Anna on Bob with three entries, Anna on Carl, and Bob on
    // Anna.
    QCOMPARE_EQ(open.size(), 3);
    // Additions to the first report must not use up numbers: Carl's is number 2 even though four
    // requests came before it.
    for (int n = 1; n <= 3; ++n)
        QVERIFY2(open[n - 1].startsWith(QString::number(n) + u'\t'), qPrintable(open.join('|')));
    // The list shows the first reason and counts the others: three entries less the one shown
    // gives "+2 more".
    QVERIFY2(open[0].contains(u"Anna -> Bob\tharcelement\t+2 more"_s), qPrintable(open[0]));
    const QString first = moderate(server, { u"show"_s, u"1"_s });
    // Reason and text are searched for as one piece, so a text filed under the wrong reason would
    // fail.
    for (const QString &line : { u"reason: harcelement\ntext: il insiste"_s,
             u"reason: fauxprofil\ntext: photos volées"_s, u"reason: harcelement\ntext: encore"_s })
        QVERIFY2(first.contains(line), qPrintable(first));
    // Three and not four: the exact repeat left no entry.
    QCOMPARE_EQ(first.count(u"reason: "_s), 3);
    QCOMPARE_EQ(first.count(u"at: "_s), 3); // each with its time
    QVERIFY(moderate(server, { u"show"_s, u"3"_s }).contains(u"from: Bob\nabout: Anna"_s));
}

void SafetyTest::suspendedMemberCannotSignIn()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    server.signUp(u"Carl"_s);
    // Becomes report 1, and Carl's below report 2. The commands that follow use these numbers, so
    // the order of the two lines matters.
    server.post(u"signaler"_s, { { u"pseudo"_s, u"Bob"_s }, { u"motif"_s, u"mineur"_s } }, anna);
    server.post(u"signaler"_s, { { u"pseudo"_s, u"Carl"_s }, { u"motif"_s, u"autre"_s } }, anna);
    const QString open = moderate(server, { u"list"_s });
    QVERIFY2(open.contains(u"Anna -> Bob\tmineur"_s) && open.contains(u"Anna -> Carl"_s),
        qPrintable(open));
    QVERIFY(moderate(server, { u"show"_s, u"1"_s }).contains(u"reason: mineur"_s));
    QVERIFY(moderate(server, { u"dismiss"_s, u"2"_s }).contains(u"dismissed 2"_s));
    int status = 0;
    // The report is already closed, so a second dismissal fails with exit code 1.
    moderate(server, { u"dismiss"_s, u"2"_s }, &status);
    QCOMPARE_EQ(status, 1);
    // Given in lower case on purpose: the command has to find Bob whatever the case of the name.
    moderate(server, { u"suspend"_s, u"bob"_s }, &status);
    QCOMPARE_EQ(status, 0);
    // Carl's report was dismissed by hand; Bob's was closed by the suspension itself.
    QVERIFY(moderate(server, { u"list"_s }).isEmpty()); // both closed

    auto signIn = [&](const QString &pseudo, const QString &password) {
        return server.post(u"loginpseudo"_s, { { u"pseudo"_s, pseudo }, { u"passe"_s, password } })
            .object();
    };
    QCOMPARE_EQ(
        signIn(u"Bob"_s, u"secret1"_s), QJsonObject({ { u"valider"_s, 0 }, { u"suspendu"_s, 1 } }));
    // Without the password nothing tells the suspension.
    QCOMPARE_EQ(signIn(u"Bob"_s, u"wrong1"_s), QJsonObject({ { u"valider"_s, 0 } }));
    // Carl was reported too, but a dismissed report leaves his account as it was.
    QVERIFY(signIn(u"Carl"_s, u"secret1"_s).contains(u"token"_s));
    // His sessions went with the suspension (once the token cache has let go).
    server.clock.advance(31000);
    QCOMPARE_EQ(server.post(u"deconnexion"_s, {}, bob).status, 401);
    // An unknown command exits with 2, which a script can tell from the 1 of a known command that
    // failed.
    moderate(server, { u"frobnicate"_s }, &status);
    QCOMPARE_EQ(status, 2);
}

void SafetyTest::suspendedMemberLeavesEveryList()
{
    VELUNOR_FIXTURE(server);
    Pair p { server, server.signUp(u"Anna"_s, u"2"_s), server.signUp(u"Bob"_s) };
    p.asA(u"insertionpseudodanschatroom"_s);
    p.asB(u"insertionpseudodanschatroom"_s);
    p.asB(u"jenvoimonmessage"_s, { { u"message"_s, u"coucou"_s } });
    // Looks from Anna's side only, in five places. The room text needs the line Bob has just
    // written; without it that entry could not be true at the start.
    auto annaSees = [&] {
        QMap<QString, bool> seen;
        auto has = [&](const QString &path, const QString &element) {
            return p.asA(path).xmlTexts(element).contains(u"Bob"_s);
        };
        seen[u"lobby"_s] = has(u"dialoguedirect"_s, u"pseudo"_s);
        seen[u"list"_s] = has(u"inscrits"_s, u"pseudo"_s);
        seen[u"room"_s] = has(u"recuperationpseudo"_s, u"pseudo"_s);
        seen[u"room text"_s]
            = field(p.asA(u"recuperationmessages"_s).array(), u"pseudo"_s).contains(u"Bob"_s);
        seen[u"search"_s]
            = field(p.asA(u"recuppseudo"_s, { { u"pseudo"_s, u"bo"_s } }).array(), u"pseudo"_s)
                  .contains(u"Bob"_s);
        return seen;
    };
    const QMap<QString, bool> everywhere { { u"lobby"_s, true }, { u"list"_s, true },
        { u"room"_s, true }, { u"room text"_s, true }, { u"search"_s, true } };
    // Bob must be visible everywhere first, or his absence after the suspension would show
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(annaSees(), everywhere, 15000);

    int status = -1;
    moderate(server, { u"suspend"_s, u"Bob"_s }, &status);
    QCOMPARE_EQ(status, 0);
    // Bob's window goes on for as long as his token is kept, and he stays present.
    for (int i = 0; i < 6; ++i) {
        server.clock.advance(5000);
        p.asA(u"deconnexion"_s);
        // The answer is not checked, since Bob's token may stop being accepted at some point
        // during the loop.
        p.asB(u"deconnexion"_s);
    }
    server.clock.advance(1000);
    // Copied and then switched off, so both maps have the same keys and differ only in their
    // values.
    QMap<QString, bool> nowhere = everywhere;
    for (bool &shown : nowhere)
        shown = false;
    QTRY_COMPARE_WITH_TIMEOUT(annaSees(), nowhere, 5000);
    // Nor does what Anna sends reach him.
    p.asA(u"areacontacter"_s, { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"tu es là ?"_s } });
    p.asA(u"lecontacterbal"_s, { { u"pseudo"_s, u"Bob"_s }, { u"textarea"_s, u"et là ?"_s } });
    // The whole tables can be counted because nobody else sends a mail or a live message in this
    // test: a single row would be one of Anna's two.
    QCOMPARE_EQ(server.db().scalar("SELECT count(*) FROM mails").toInt(), 0);
    QCOMPARE_EQ(server.db().scalar("SELECT count(*) FROM live_messages").toInt(), 0);
}

QTEST_GUILESS_MAIN(SafetyTest)
#include "tst_safety.moc"
