// Chat room, mailbox, crushes and visits, the members list and search, profile editing.
#include "live/livestate.h"
#include "memberrecord.h"
#include "pgcluster.h"
#include "serverfixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the server through its HTTP endpoints and checks what members see of one another. Apart
// from the last test, which compares the protocol document with the member record's key table,
// each test builds its own server fixture, signs up members, then posts requests under the token
// signUp returned. State lives in that server, so the order of posts within a test matters while
// the tests do not depend on each other. Time-related expectations come from the fixture's clock,
// which some tests move forward. Tests with a _data partner run once per engine row and declare
// their fixture through a macro; the others build it directly.
class CommunityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data, and runs the test once for
    // each row added here.
    void chatRoom_data() { ServerFixture::addEngineRows(); }
    void chatRoom();
    void watchesFollowSlotsAndCameras();
    void mailLife_data() { ServerFixture::addEngineRows(); }
    void mailLife();
    void crushesAndVisits();
    void membersListPagesAndFilters_data() { ServerFixture::addEngineRows(); }
    void membersListPagesAndFilters();
    void search();
    void textsAreStoredAsTyped_data() { ServerFixture::addEngineRows(); }
    void textsAreStoredAsTyped();
    void profileEditing();
    void renameShowsEverywhere_data() { ServerFixture::addEngineRows(); }
    void renameShowsEverywhere();
    void memberRecordFollowsTheKeyTable_data() { ServerFixture::addEngineRows(); }
    void memberRecordFollowsTheKeyTable();
    void documentedMemberRecordFollowsTheKeyTable();
};

namespace {

// Keeps the order of the array and gives one entry per item. An item without the key, or with a
// value that is not a string, yields an empty string, so the length still tells how many items
// came back.
QStringList values(const QJsonArray &array, const QString &key)
{
    QStringList result;
    for (const auto &item : array)
        result << item.toObject().value(key).toString();
    return result;
}

Fields profileFields(const QString &pseudo)
{
    return { { u"pseudo"_s, pseudo }, { u"mail"_s, pseudo + u"@example.org"_s },
        { u"profession"_s, u"infirmier"_s }, { u"description"_s, u"Calme"_s },
        { u"telephone"_s, QString() }, { u"ville"_s, u"Lyon"_s }, { u"codepostal"_s, u"69003"_s },
        { u"naissance"_s, u"1980"_s }, { u"taille"_s, u"180"_s }, { u"poids"_s, u"75"_s },
        { u"religion"_s, u"8"_s }, { u"origines"_s, u"1"_s }, { u"cheveuxx"_s, u"1"_s },
        { u"yeuxx"_s, u"2"_s }, { u"fumeurs"_s, u"2"_s }, { u"sportifs"_s, u"1"_s },
        { u"enfants"_s, u"2"_s }, { u"loisirs"_s, u"5"_s }, { u"matrimoniales"_s, u"1"_s } };
}

// Works on its own copy, so the caller's form is untouched and calls can be nested. A key that is
// absent from the form changes nothing and raises no error, so a misspelt key would leave a test
// posting the plain form.
Fields with(Fields fields, const QString &key, const QString &value)
{
    for (auto &field : fields) {
        if (field.first == key)
            field.second = value;
    }
    return fields;
}

// Sorted like sortedTableKeys, so that comparing the two checks which keys exist and not the order
// they come in.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QStringList sortedTableKeys()
{
    QStringList keys;
    // The length is passed along because a string_view need not end with a null character.
    for (std::string_view key : MemberRecord::keys)
        keys << QString::fromLatin1(key.data(), qsizetype(key.size()));
    keys.sort();
    return keys;
}

} // namespace

void CommunityTest::chatRoom()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    server.post(u"insertionpseudodanschatroom"_s, {}, anna);
    server.post(u"insertionpseudodanschatroom"_s, {}, bob);
    server.post(u"camoupascam"_s, { { u"cam"_s, u"1"_s } }, bob);
    // Carl reads the list without having entered, and so is not in it. The counts below check that
    // each listed member comes with one answer and one photo element.
    const HttpReply room = server.post(u"recuperationpseudo"_s, {}, carl);
    QCOMPARE_EQ(room.xmlTexts(u"pseudo"_s), QStringList({ u"Anna"_s, u"Bob"_s }));
    QCOMPARE_EQ(room.xmlTexts(u"reponse"_s).size(), 2);
    QCOMPARE_EQ(room.xmlTexts(u"photo"_s).size(), 2);

    server.post(u"jenvoimonmessage"_s, { { u"message"_s, u"salut"_s } }, anna);
    // An empty message is refused, and the board read next must still hold the first message
    // alone.
    QCOMPARE_EQ(
        server.post(u"jenvoimonmessage"_s, { { u"message"_s, QString() } }, anna).status, 400);
    const QJsonArray board = server.post(u"recuperationmessages"_s, {}, bob).array();
    QCOMPARE_EQ(board,
        QJsonArray({ QJsonObject({ { u"pseudo"_s, u"Anna"_s }, { u"message"_s, u"salut"_s } }) }));

    // Points one of Anna's viewing slots at a member and returns the reply's line: 1 when that
    // member is in the room with a camera on, 0 otherwise. The result is -1 when the reply has no
    // numeric line, as happens for the slot name cam3.
    auto watch = [&](const QString &slot, const QString &pseudo) {
        return server
            .post(u"ilaunecamoupas"_s, { { u"infocam"_s, slot }, { u"pseudo"_s, pseudo } }, anna)
            .object()
            .value(u"ligne"_s)
            .toInt(-1);
    };
    QCOMPARE_EQ(watch(u"cam1"_s, u"Bob"_s), 1);
    QCOMPARE_EQ(watch(u"cam2"_s, u"Bob"_s), 1);
    QCOMPARE_EQ(watch(u"cam2"_s, u"Carl"_s), 0); // not in the room, no camera
    QCOMPARE_EQ(watch(u"cam3"_s, u"Bob"_s), -1);
    // Anna's first slot still shows Bob, and she is named once although she had pointed both slots
    // at him.
    QCOMPARE_EQ(server.post(u"quelpseudomematte"_s, {}, bob).array(),
        QJsonArray({ QJsonObject({ { u"pseudo"_s, u"Anna"_s } }) }));

    // Leaving has two effects to check: Anna stops counting as Bob's watcher, and she disappears
    // from the room.
    server.post(u"effacerpseudoduchatroom"_s, {}, anna);
    QCOMPARE_EQ(server.post(u"quelpseudomematte"_s, {}, bob).array(), QJsonArray());
    QCOMPARE_EQ(server.post(u"recuperationpseudo"_s, {}, carl).xmlTexts(u"pseudo"_s),
        QStringList { u"Bob"_s });
    // A member whose heartbeats stop leaves the room.
    server.clock.advance(LiveState::TimeoutMs + 1000);
    // Read right after the clock jump, one second past the timeout, without waiting for a sweep.
    // The list itself must already leave out members who have gone silent.
    QCOMPARE_EQ(
        server.post(u"recuperationpseudo"_s, {}, carl).xmlTexts(u"pseudo"_s), QStringList());
    // The sweep (every 2 s) has taken his place: back, he is not in the room until he enters.
    QTest::qWait(2500);
    // The wait above is in real time, 2500 ms against a period of 2 s, so a sweep has had time to
    // run. A request made with Bob's own token must then not put him back in the list.
    server.post(u"deconnexion"_s, {}, bob);
    QCOMPARE_EQ(
        server.post(u"recuperationpseudo"_s, {}, carl).xmlTexts(u"pseudo"_s), QStringList());
}

void CommunityTest::watchesFollowSlotsAndCameras()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    for (const QString &token : { anna, bob, carl })
        server.post(u"insertionpseudodanschatroom"_s, {}, token);
    server.post(u"camoupascam"_s, { { u"cam"_s, u"1"_s } }, bob);
    // Carl says explicitly that his camera is off, while Anna sends nothing about hers. Both count
    // as having no camera in the checks below.
    server.post(u"camoupascam"_s, { { u"cam"_s, u"0"_s } }, carl);
    // Unlike the helper in chatRoom, this one takes the token of the watcher, since both Anna and
    // Carl watch someone here.
    auto watch = [&](const QString &token, const QString &slot, const QString &pseudo) {
        return server
            .post(u"ilaunecamoupas"_s, { { u"infocam"_s, slot }, { u"pseudo"_s, pseudo } }, token)
            .object()
            .value(u"ligne"_s)
            .toInt(-1);
    };
    // Names those who watch the owner of the token. They are sorted because the order of watchers
    // is not what is tested.
    auto watchers = [&](const QString &token) {
        QStringList pseudos
            = values(server.post(u"quelpseudomematte"_s, {}, token).array(), u"pseudo"_s);
        pseudos.sort();
        return pseudos;
    };
    // The 0 speaks of the camera, not of the slot: the slot does point at Carl from now on, which
    // is why he finds Anna among his watchers further down.
    QCOMPARE_EQ(watch(anna, u"cam1"_s, u"Carl"_s), 0); // in the room without a camera
    QCOMPARE_EQ(watch(anna, u"cam2"_s, u"Bob"_s), 1);
    QCOMPARE_EQ(watch(carl, u"cam1"_s, u"Bob"_s), 1);
    // At this point Anna's cam1 shows Carl and her cam2 shows Bob, while Carl's cam1 shows Bob.
    // Hence two watchers for Bob and one for Carl.
    QCOMPARE_EQ(watchers(bob), QStringList({ u"Anna"_s, u"Carl"_s }));
    QCOMPARE_EQ(watchers(carl), QStringList { u"Anna"_s });
    // A slot shows one member: pointing it elsewhere stops watching the first.
    QCOMPARE_EQ(watch(anna, u"cam1"_s, u"Bob"_s), 1);
    QCOMPARE_EQ(watchers(carl), QStringList());
    // Both of Anna's slots now show Bob, yet she appears once.
    QCOMPARE_EQ(watchers(bob), QStringList({ u"Anna"_s, u"Carl"_s }));
    // A member who leaves the room is watched by nobody, and watches nobody.
    server.post(u"effacerpseudoduchatroom"_s, {}, bob);
    QCOMPARE_EQ(watchers(bob), QStringList());
    // Bob is out of the room, so pointing a slot at him gives 0 even though he had turned his
    // camera on earlier.
    QCOMPARE_EQ(watch(anna, u"cam2"_s, u"Bob"_s), 0);
    // Anna has no camera but is in the room, so the answer is 0 and Carl is nevertheless recorded
    // as her watcher. His departure below must remove him again, which covers the watching side of
    // the rule.
    QCOMPARE_EQ(watch(carl, u"cam2"_s, u"Anna"_s), 0);
    QCOMPARE_EQ(watchers(anna), QStringList { u"Carl"_s });
    server.post(u"effacerpseudoduchatroom"_s, {}, carl);
    QCOMPARE_EQ(watchers(anna), QStringList());
}

void CommunityTest::mailLife()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString bobNumber = server.memberNumber(u"Bob"_s);
    // Asks three endpoints for Bob's unread mail: the first by pseudonym, the second by member
    // number, the third by both. They answer with words, "zero" or "un", and must agree at each
    // stage: before the mail, once it is sent, and after Bob has read it.
    auto states = [&] {
        return QStringList {
            server.post(u"lesinscrits/nbremessages"_s, { { u"destinataire"_s, u"Bob"_s } }, anna)
                .object()
                .value(u"message"_s)
                .toString(),
            server.post(u"recherche/nbremessages"_s, { { u"indicepseudo"_s, bobNumber } }, anna)
                .object()
                .value(u"message"_s)
                .toString(),
            server
                .post(u"coupdecoeur/infomessage"_s,
                    { { u"datapseudo"_s, u"Bob"_s }, { u"dataindice"_s, bobNumber } }, anna)
                .object()
                .value(u"message"_s)
                .toString()
        };
    };
    QCOMPARE_EQ(states(), QStringList({ u"zero"_s, u"zero"_s, u"zero"_s }));
    QCOMPARE_EQ(server
                    .post(u"envoimessage"_s,
                        { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, u"Bonjour\nBob"_s } }, anna)
                    .status,
        200);
    // An empty body is refused and must leave nothing behind: the mailbox count that follows is 1,
    // not 2.
    QCOMPARE_EQ(
        server
            .post(u"envoimessage"_s, { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, QString() } }, anna)
            .status,
        400);
    QCOMPARE_EQ(
        server.post(u"nombremessagesbal"_s, {}, bob).object().value(u"nbremessages"_s).toInt(), 1);
    QCOMPARE_EQ(states(), QStringList({ u"un"_s, u"un"_s, u"un"_s }));

    const QJsonObject row = server.post(u"recupmessage"_s, {}, bob).array().first().toObject();
    QCOMPARE_EQ(row.value(u"auteur"_s).toString(), u"Anna"_s);
    // Two numbers in the row are easily confused: numero is the sender's member number, while
    // indice, kept below, identifies the mail itself.
    QCOMPARE_EQ(row.value(u"numero"_s).toString(), server.memberNumber(u"Anna"_s));
    QCOMPARE_EQ(row.value(u"genreenvoyeur"_s).toString(), u"2"_s);
    QCOMPARE_EQ(row.value(u"mailenvoyeur"_s).toString(), QString());
    QVERIFY(row.value(u"lecture"_s).toString().endsWith(u", non lu"_s));
    QVERIFY(row.value(u"image"_s).toString().startsWith(u"http://127.0.0.1:"_s));
    const QString mail = row.value(u"indice"_s).toString();

    // A mail opens for its recipient. Even Anna, who wrote it, gets 404, as if it did not exist.
    QCOMPARE_EQ(
        server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, mail } }, anna).status, 404);
    const QJsonObject read
        = server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, mail } }, bob).object();
    // The line break typed as \n comes back as <br>. Other characters are left as they are, which
    // textsAreStoredAsTyped checks.
    QCOMPARE_EQ(read.value(u"message"_s).toString(), u"Bonjour<br>Bob"_s);
    QVERIFY(!read.value(u"photoa"_s).toString().isEmpty());
    // Opening the mail marked it as read, so all three counts fall back to zero although the mail
    // is still in the box.
    QCOMPARE_EQ(states(), QStringList({ u"zero"_s, u"zero"_s, u"zero"_s }));

    const HttpReply answer = server.post(u"repondrebals"_s,
        { { u"pseudo"_s, u"Anna"_s }, { u"indice"_s, mail }, { u"repmessage"_s, u"Merci"_s } },
        bob);
    QCOMPARE_EQ(answer.object(), QJsonObject({ { u"ok"_s, 1 } }));
    // Here indice holds the member number of the person written to, whereas in the reply just
    // above it held the number of the mail. Together the two posts give Anna the 2 mails counted
    // next.
    server.post(u"lecontacterbal"_s,
        { { u"indice"_s, server.memberNumber(u"Anna"_s) }, { u"textarea"_s, u"Encore"_s } }, bob);
    QCOMPARE_EQ(server.post(u"recupmessage"_s, {}, anna).array().size(), 2);
    QCOMPARE_EQ(
        server
            .post(u"supprimermessage"_s, { { u"indice"_s, mail }, { u"pseudo"_s, u"Anna"_s } }, bob)
            .status,
        200);
    QCOMPARE_EQ(server.post(u"recupmessage"_s, {}, bob).array(), QJsonArray());
}

void CommunityTest::crushesAndVisits()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    // Looking at a profile is not a plain read: it records Anna as a visitor, and the list Bob
    // fetches below depends on this call having been made.
    const QJsonObject profile
        = server.post(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Bob"_s } }, anna).object();
    QCOMPARE_EQ(profile.value(u"sex"_s).toString(), u"Il"_s);
    // The age is a difference of years, with no regard to month or day. Members signed up by the
    // fixture are born in 1990, so a clock standing in 2030 would give 40.
    QCOMPARE_EQ(profile.value(u"age"_s).toString(),
        QString::number(server.clock.now().date().year() - 1990));
    QCOMPARE_EQ(profile.value(u"region"_s).toString(), u"Bretagne"_s);
    QCOMPARE_EQ(profile.value(u"photoa"_s).toString(), QString());
    // Pins the number of fields in the reply, so adding or dropping one shows up here even when no
    // check names it.
    QCOMPARE_EQ(profile.size(), 25);

    QJsonArray visits = server.post(u"coupdefoudre"_s, {}, bob).array();
    QCOMPARE_EQ(values(visits, u"pseudovisiteur"_s), QStringList { u"Anna"_s });
    const QJsonObject visit = visits.first().toObject();
    QCOMPARE_EQ(visit.value(u"genrevisiteur"_s).toString(), u"2"_s);
    // Day and time of the visit are expected from the server's own clock, which this test does not
    // move, and not from the clock of the machine.
    QCOMPARE_EQ(
        visit.value(u"datejour"_s).toString(), server.clock.now().toString(u"dd/MM/yyyy"_s));
    QCOMPARE_EQ(visit.value(u"heurejour"_s).toString(), server.clock.now().toString(u"HH:mm"_s));
    QCOMPARE_EQ(visit.value(u"indicevisiteur"_s).toString(), server.memberNumber(u"Anna"_s));

    const Fields toBob { { u"pseudo"_s, u"Bob"_s } };
    // The line tells whether the crush had already been sent: 0 for the first request, 1 for the
    // same request repeated.
    QCOMPARE_EQ(
        server.post(u"requetecoupdecoeur"_s, toBob, anna).object().value(u"ligne"_s).toInt(-1), 0);
    QCOMPARE_EQ(
        server.post(u"requetecoupdecoeur"_s, toBob, anna).object().value(u"ligne"_s).toInt(-1), 1);
    // Bob removes Anna from his list, which must come back empty although she has both visited him
    // and sent a crush.
    server.post(u"supprimepseudo"_s, { { u"pseudo"_s, u"Anna"_s } }, bob);
    QCOMPARE_EQ(server.post(u"coupdefoudre"_s, {}, bob).array(), QJsonArray());
    // A hidden crush stays sent.
    QCOMPARE_EQ(
        server.post(u"requetecoupdecoeur"_s, toBob, anna).object().value(u"ligne"_s).toInt(-1), 1);
}

void CommunityTest::membersListPagesAndFilters()
{
    VELUNOR_FIXTURE(server);
    const QString viewer = server.signUp(u"Viewer"_s, u"2"_s);
    // The 22 members are shaped so that each filter has a known count: numbers 0 to 4 have hair
    // code 3, numbers 0 to 2 are 20 years old and the others were born in 1980, and the 11 odd
    // numbers have children code 1 against 2 for the even ones. Changing the loop means changing
    // the table of cases.
    for (int i = 0; i < 22; ++i) {
        // Padding to two digits gives Member00 to Member21.
        const QString pseudo = u"Member"_s + QString::number(i).rightJustified(2, u'0');
        const QString token = server.signUp(pseudo);
        Fields edit = with(profileFields(pseudo), u"cheveuxx"_s, i < 5 ? u"3"_s : u"1"_s);
        edit = with(edit, u"naissance"_s,
            i < 3 ? QString::number(server.clock.now().date().year() - 20) : u"1980"_s);
        server.post(u"modifprofil"_s, with(edit, u"enfants"_s, i % 2 ? u"1"_s : u"2"_s), token);
    }
    auto page = [&](const Fields &filters) { return server.post(u"inscrits"_s, filters, viewer); };
    HttpReply first = page({ { u"page"_s, u"1"_s } });
    // With ten profiles to a page, 22 members take 3 pages, the last of which holds 2. Viewer is
    // left out of her own list, otherwise the last page would hold 3.
    QCOMPARE_EQ(first.xmlTexts(u"nbrepage"_s), QStringList { u"3"_s });
    QCOMPARE_EQ(first.xmlTexts(u"profil"_s).size(), 10);
    QVERIFY(!first.xmlTexts(u"pseudo"_s).contains(u"Viewer"_s));
    QCOMPARE_EQ(first.xmlTexts(u"region"_s).first(), u"Auvergne-Rhône-Alpes"_s);
    QCOMPARE_EQ(page({ { u"page"_s, u"3"_s } }).xmlTexts(u"profil"_s).size(), 2);
    // A page beyond the last is an empty list, not an error.
    QCOMPARE_EQ(page({ { u"page"_s, u"4"_s } }).xmlTexts(u"profil"_s).size(), 0);

    // The age range code of members born in 1980 this year.
    const QString range1980
        = QString::number((server.clock.now().date().year() - 1980 - 26) / 5 + 2);
    // The member count is the total over all pages; the loop derives from it both the number of
    // pages and the size of the first one.
    struct Case {
        Fields filters;
        int members;
    };
    // Expected counts follow from the loop above. Hair 3 gives 5, of whom 3 are also in age range
    // 1. Children code 0 means no filter, hence all 22. Nobody has smoker code 1 or lives in
    // region 53, hence 0. The 1980 range leaves 22 - 3 = 19. Its code moves with the clock: at 45
    // years, (45 - 26) / 5 + 2 is 5 in whole numbers, and the formula holds from age 26 upwards.
    const Case cases[] = { { { { u"cheveuxx"_s, u"3"_s } }, 5 },
        { { { u"cheveuxx"_s, u"3"_s }, { u"ages"_s, u"1"_s } }, 3 },
        { { { u"enfants"_s, u"1"_s } }, 11 }, { { { u"enfants"_s, u"0"_s } }, 22 },
        { { { u"lesregions"_s, u"84"_s }, { u"yeuxx"_s, u"2"_s } }, 22 },
        { { { u"lesregions"_s, u"53"_s } }, 0 },
        { { { u"religions"_s, u"8"_s }, { u"fumeurs"_s, u"1"_s } }, 0 },
        { { { u"matrimoniales"_s, u"1"_s }, { u"ages"_s, range1980 } }, 19 } };
    for (const Case &c : cases) {
        Fields filters = c.filters;
        filters.append({ u"page"_s, u"1"_s });
        const HttpReply reply = page(filters);
        // Division rounded up: 22 members give 3 pages, 11 give 2, 5 give 1, and 0 gives 0, so an
        // empty result is announced as no page at all.
        const int pages = (c.members + 9) / 10;
        QCOMPARE_EQ(reply.xmlTexts(u"nbrepage"_s), QStringList { QString::number(pages) });
        QCOMPARE_EQ(reply.xmlTexts(u"profil"_s).size(), std::min(c.members, 10));
    }
    // Filters must be known codes. Text after a number is refused as a whole instead of being cut
    // down to the leading 1, and a number outside the age ranges is refused too.
    QCOMPARE_EQ(page({ { u"cheveuxx"_s, u"1 OR 1=1"_s } }).status, 400);
    QCOMPARE_EQ(page({ { u"ages"_s, u"40"_s } }).status, 400);
    // Every region of the postcode table, overseas ones included.
    const QJsonArray regions = server.post(u"regionale"_s, {}, viewer).array();
    // The region code below is text, and "04" must keep its leading zero.
    QCOMPARE_EQ(regions.size(), 18);
    QVERIFY(regions.contains(
        QJsonObject { { u"nom_region"_s, u"La Réunion"_s }, { u"code_region"_s, u"04"_s } }));
}

void CommunityTest::search()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    for (const QString &pseudo : { u"Joanne"_s, u"Hannah"_s, u"Bob"_s })
        server.signUp(pseudo, u"2"_s);
    auto find = [&](const QString &text) {
        return values(
            server.post(u"recuppseudo"_s, { { u"pseudo"_s, text } }, anna).array(), u"pseudo"_s);
    };
    // The search matches anywhere in the pseudonym and ignores case. Anna also contains "an" but
    // is the one asking, so she is left out. The result is alphabetical: Joanne signed up before
    // Hannah yet comes after her.
    QCOMPARE_EQ(find(u"AN"_s), QStringList({ u"Hannah"_s, u"Joanne"_s }));
    // In an SQL LIKE pattern % and _ stand for any text and any character. Here they must count as
    // ordinary characters, which no pseudonym contains.
    QCOMPARE_EQ(find(u"%"_s), QStringList());
    QCOMPARE_EQ(find(u"_"_s), QStringList());
    // An empty search is accepted and lists everybody but the asker.
    QCOMPARE_EQ(find(QString()), QStringList({ u"Bob"_s, u"Hannah"_s, u"Joanne"_s }));
    const QJsonObject hit = server.post(u"recuppseudo"_s, { { u"pseudo"_s, u"bob"_s } }, anna)
                                .array()
                                .first()
                                .toObject();
    QCOMPARE_EQ(hit.value(u"genre"_s).toString(), u"2"_s);
    QCOMPARE_EQ(hit.value(u"indice"_s).toString(), server.memberNumber(u"Bob"_s));
    QVERIFY(hit.value(u"photoa"_s).toString().endsWith(u"defaut.jpg"_s));
}

void CommunityTest::textsAreStoredAsTyped()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    // Gathers characters that mean something to one of the layers crossed: quotes, semicolon,
    // dashes and question mark in SQL, % and _ in LIKE patterns, the backslash in escapes, tags
    // and a ready-made entity in markup, and an accented letter for the encoding. It has no line
    // break on purpose of comparison, since mail turns those into <br>.
    const QString tricky = u"Rob'); DROP TABLE members;-- %_\\ \"<b>&amp;</b>\" é ?"_s;
    server.post(u"areacontacter"_s, { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, tricky } }, anna);
    // This reply is XML, so the tags and the entity have to be escaped on the way out to read back
    // unchanged; the mail, board and profile replies below are JSON.
    QCOMPARE_EQ(server.post(u"messages"_s, {}, bob).xmlTexts(u"message"_s), QStringList { tricky });
    server.post(u"envoimessage"_s, { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, tricky } }, anna);
    const QString mail = server.post(u"recupmessage"_s, {}, bob)
                             .array()
                             .first()
                             .toObject()
                             .value(u"indice"_s)
                             .toString();
    QCOMPARE_EQ(server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, mail } }, bob)
                    .object()
                    .value(u"message"_s)
                    .toString(),
        tricky);
    server.post(u"jenvoimonmessage"_s, { { u"message"_s, tricky } }, anna);
    QCOMPARE_EQ(values(server.post(u"recuperationmessages"_s, {}, bob).array(), u"message"_s),
        QStringList { tricky });
    // The form field is called description, but the profile reply names it descriptions.
    server.post(u"modifprofil"_s, with(profileFields(u"Anna"_s), u"description"_s, tricky), anna);
    QCOMPARE_EQ(server.post(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Anna"_s } }, bob)
                    .object()
                    .value(u"descriptions"_s)
                    .toString(),
        tricky);
    // As a search term the same text must simply match nobody.
    QCOMPARE_EQ(
        server.post(u"recuppseudo"_s, { { u"pseudo"_s, tricky } }, bob).array(), QJsonArray());
    // The whole text is looked up as one pseudonym, which nobody bears. Were its quotes to end the
    // string in the query, the condition would hold for any member and the answer would not be
    // 404.
    QCOMPARE_EQ(
        server.post(u"lecontacterlive"_s, { { u"pseudo"_s, u"Bob' OR '1'='1"_s } }, anna).status,
        404);
}

void CommunityTest::profileEditing()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    server.signUp(u"Bob"_s);
    // The reply carries the pseudonym in force after the edit, which is how a caller learns
    // whether a rename was accepted.
    QCOMPARE_EQ(server.post(u"modifprofil"_s, profileFields(u"Annabelle"_s), anna)
                    .object()
                    .value(u"pseudo"_s)
                    .toString(),
        u"Annabelle"_s);
    const QJsonObject mine = server.post(u"monprofil/recupprofil"_s, {}, anna).object();
    // Codes posted by the form come back as labels: religion 8 as "agnostique", leisure 5 as
    // "Voyage" under the key interet, children 2 as "Sans enfants". The town is refined by its
    // postcode, Lyon with 69003 becoming the third arrondissement, while the height stays a number
    // in text form.
    QCOMPARE_EQ(mine.value(u"nom_ville"_s).toString(), u"Lyon 3e Arrondissement"_s);
    QCOMPARE_EQ(mine.value(u"nom_departement"_s).toString(), u"Rhône"_s);
    QCOMPARE_EQ(mine.value(u"religion"_s).toString(), u"agnostique"_s);
    QCOMPARE_EQ(mine.value(u"interet"_s).toString(), u"Voyage"_s);
    QCOMPARE_EQ(mine.value(u"enfants"_s).toString(), u"Sans enfants"_s);
    QCOMPARE_EQ(mine.value(u"taille"_s).toString(), u"180"_s);
    QCOMPARE_EQ(mine.size(), 21);
    // A taken pseudonym stays as it was; the rest is saved.
    const QJsonObject renamed
        = server
              .post(u"modifprofil"_s, with(profileFields(u"bob"_s), u"profession"_s, u"pilote"_s),
                  anna)
              .object();
    // "bob" collides with the existing "Bob" because pseudonyms are compared without regard to
    // case. The request is still not an error: the old pseudonym is kept and the new profession
    // saved.
    QCOMPARE_EQ(renamed.value(u"pseudo"_s).toString(), u"Annabelle"_s);
    QCOMPARE_EQ(server.post(u"monprofil/recupprofil"_s, {}, anna)
                    .object()
                    .value(u"profession"_s)
                    .toString(),
        u"pilote"_s);
    // Codes the editor does not offer are refused: hair 8, eyes 6, marital status 6.
    for (const auto &[key, value] : { std::pair { u"religion"_s, u"11"_s },
             { u"cheveuxx"_s, u"8"_s }, { u"yeuxx"_s, u"6"_s }, { u"matrimoniales"_s, u"6"_s },
             { u"taille"_s, u"99"_s }, { u"naissance"_s, u"2020"_s } })
        QCOMPARE_EQ(
            server.post(u"modifprofil"_s, with(profileFields(u"Annabelle"_s), key, value), anna)
                .status,
            400);
    // Signing in works with another case of the pseudonym. The mail is that of "bob" since the
    // refused rename still saved the address built from it. The refused edits carried Annabelle's
    // address, so this also shows that a 400 saves nothing.
    QCOMPARE_EQ(server
                    .post(u"loginpseudo"_s,
                        { { u"pseudo"_s, u"annabelle"_s }, { u"passe"_s, u"secret1"_s } })
                    .object()
                    .value(u"mail"_s)
                    .toString(),
        u"bob@example.org"_s);
}

void CommunityTest::renameShowsEverywhere()
{
    // The lists, the board and the look-up by pseudonym are read often and kept: each is read
    // before the rename so that a kept answer would show after it.
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    // Carl stays outside the room and serves as the reader, while Bob is the one who looks Anna
    // up.
    for (const QString &token : { anna, bob })
        server.post(u"insertionpseudodanschatroom"_s, {}, token);
    server.post(u"jenvoimonmessage"_s, { { u"message"_s, u"salut"_s } }, anna);
    const auto room
        = [&] { return server.post(u"recuperationpseudo"_s, {}, carl).xmlTexts(u"pseudo"_s); };
    const auto boardAuthor = [&] {
        return server.post(u"recuperationmessages"_s, {}, carl)
            .array()
            .at(0)
            .toObject()
            .value(u"pseudo"_s)
            .toString();
    };
    const auto lobby
        = [&] { return server.post(u"dialoguedirect"_s, {}, carl).xmlTexts(u"pseudo"_s); };
    // Asked several times, so that every serving thread has looked the pseudonym up.
    const auto watchAnna = [&] {
        QList<int> lines;
        for (int i = 0; i < 8; ++i) {
            const HttpReply r = server.post(u"ilaunecamoupas"_s,
                { { u"infocam"_s, u"cam1"_s }, { u"pseudo"_s, u"Anna"_s } }, bob);
            // Folds status and answer into one number so that a refusal cannot pass for a 0: a 404
            // becomes -404, and -1 stands for an accepted request without a numeric line.
            lines << (r.status == 200 ? r.object().value(u"ligne"_s).toInt(-1) : -r.status);
        }
        return lines;
    };
    QCOMPARE_EQ(room(), QStringList({ u"Anna"_s, u"Bob"_s }));
    QCOMPARE_EQ(boardAuthor(), u"Anna"_s);
    QVERIFY(lobby().contains(u"Anna"_s));
    // Anna is in the room without a camera, hence eight zeros.
    QCOMPARE_EQ(watchAnna(), QList<int>(8, 0));

    server.post(u"modifprofil"_s, profileFields(u"Annabelle"_s), anna);
    QCOMPARE_EQ(room(), QStringList({ u"Annabelle"_s, u"Bob"_s }));
    // The message was posted before the rename, so the board must follow the author's current
    // pseudonym and not the one borne at the time of posting.
    QCOMPARE_EQ(boardAuthor(), u"Annabelle"_s);
    QVERIFY(lobby().contains(u"Annabelle"_s));
    QVERIFY(!lobby().contains(u"Anna"_s));
    // Each of the eight requests must fail. A single 0 would mean that a look-up kept from before
    // the rename is still in use.
    QCOMPARE_EQ(watchAnna(), QList<int>(8, -404));
    // The freed pseudonym names its new holder, in the room with his camera on.
    const QString dan = server.signUp(u"Anna"_s);
    server.post(u"insertionpseudodanschatroom"_s, {}, dan);
    server.post(u"camoupascam"_s, { { u"cam"_s, u"1"_s } }, dan);
    // The camera is what tells the two members apart: Annabelle, still in the room, has none, so a
    // line of 1 can come only from the new Anna.
    QCOMPARE_EQ(watchAnna(), QList<int>(8, 1));
}

void CommunityTest::memberRecordFollowsTheKeyTable()
{
    VELUNOR_FIXTURE(server);
    // Registers by hand instead of through signUp, because the whole reply is needed and not just
    // the token.
    const Fields registration { { u"pseudo"_s, u"Anna"_s }, { u"passe"_s, u"secret1"_s },
        { u"genre"_s, u"2"_s }, { u"cherche"_s, u"1"_s }, { u"annee"_s, u"1990"_s },
        { u"codepostal"_s, u"35000"_s }, { u"ville"_s, u"Rennes"_s } };
    QJsonObject registered = server.post(u"insertioninscrits"_s, registration).object();
    // The token accompanies the record but is not in the key table, so it is taken out before the
    // keys are compared.
    QCOMPARE_EQ(registered.take(u"token"_s).toString().size(), 64);
    QCOMPARE_EQ(sortedKeys(registered), sortedTableKeys());

    // A day later (a fresh token: the first has expired) the profile is edited.
    server.clock.advance(86400 * 1000);
    // The same credentials serve twice: once for a token to edit with, then again after the edit
    // so that the record examined is the updated one.
    const Fields credentials { { u"pseudo"_s, u"anna"_s }, { u"passe"_s, u"secret1"_s } };
    const QString later
        = server.post(u"loginpseudo"_s, credentials).object().value(u"token"_s).toString();
    // The basic form leaves the telephone empty. A value is given here because an empty one could
    // not be told from a missing key when read as text.
    QCOMPARE_EQ(server
                    .post(u"modifprofil"_s,
                        with(profileFields(u"Anna"_s), u"telephone"_s, u"0601"_s), later)
                    .status,
        200);
    QJsonObject signedIn = server.post(u"loginpseudo"_s, credentials).object();
    QCOMPARE_EQ(signedIn.take(u"token"_s).toString().size(), 64);
    QCOMPARE_EQ(sortedKeys(signedIn), sortedTableKeys());

    // Each key carries its own value, not a neighbour's.
    const QString lyon
        = QString::number(server
                              .post(u"verifvillecodepostal"_s,
                                  { { u"codepostal"_s, u"69003"_s }, { u"ville"_s, u"Lyon"_s } })
                              .object()
                              .value(u"indice"_s)
                              .toInteger());
    const QDateTime now = server.clock.now();
    const QString today = now.toString(u"yyyy-MM-dd"_s);
    const QString yesterday = now.addDays(-1).toString(u"yyyy-MM-dd"_s);
    // The day that passed separates the registration date from the update date. Form and record
    // name several fields differently: naissance becomes year, cheveuxx becomes cheveux, loisirs
    // becomes interet. Gender and the gender sought still come from the registration, while region
    // 84 and the place number come from the edited postcode, not from the 35000 given first.
    const std::pair<QString, QString> expected[] = { { u"pseudo"_s, u"Anna"_s },
        { u"indice"_s, registered.value(u"indice"_s).toString() }, { u"genre"_s, u"2"_s },
        { u"cherche"_s, u"1"_s }, { u"mail"_s, u"Anna@example.org"_s },
        { u"indicelocalisation"_s, lyon }, { u"code_region"_s, u"84"_s },
        { u"photomembrea"_s, u"0"_s }, { u"indphotoa"_s, QString() },
        { u"inscription"_s, yesterday }, { u"maj"_s, today },
        { u"last_connexion"_s, now.toString(u"yyyy-MM-dd HH:mm:ss"_s) }, { u"year"_s, u"1980"_s },
        { u"description"_s, u"Calme"_s }, { u"origine"_s, u"1"_s }, { u"religion"_s, u"8"_s },
        { u"cheveux"_s, u"1"_s }, { u"yeux"_s, u"2"_s }, { u"taille"_s, u"180"_s },
        { u"poids"_s, u"75"_s }, { u"fumeur"_s, u"2"_s }, { u"sportif"_s, u"1"_s },
        { u"interet"_s, u"5"_s }, { u"matrimoniale"_s, u"1"_s }, { u"enfants"_s, u"2"_s },
        { u"profession"_s, u"infirmier"_s }, { u"telephone"_s, u"0601"_s } };
    for (const auto &[key, value] : expected)
        QCOMPARE_EQ(signedIn.value(key).toString(), value);
    // Guards the comparison of indice above, which two empty values would also satisfy.
    QVERIFY(!registered.value(u"indice"_s).toString().isEmpty());
    QVERIFY(signedIn.value(u"photo"_s).toString().endsWith(u"/photos/defaut.jpg"_s));
}

void CommunityTest::documentedMemberRecordFollowsTheKeyTable()
{
    // The path is a macro that must expand to a string literal, as QStringLiteral accepts nothing
    // else.
    QFile doc(QStringLiteral(VELUNOR_PROTOCOL_DOC));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    // Takes the first json block after the "Member record" heading. Both quantifiers are lazy, so
    // the capture ends at the first closing fence instead of running on to a later block, and the
    // option lets the dot cross line breaks.
    static const QRegularExpression example(
        u"## Member record.*?```json\\n(.*?)```"_s, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = example.match(text);
    QVERIFY(match.hasMatch());
    QJsonParseError error;
    QJsonObject documented = QJsonDocument::fromJson(match.captured(1).toUtf8(), &error).object();
    // Checked before the keys, because broken JSON gives an empty object and would otherwise show
    // up as a misleading list of missing keys.
    QCOMPARE_EQ(error.error, QJsonParseError::NoError);
    // The documented example must show the token, which is then removed for the same reason as in
    // the test above.
    QVERIFY(documented.contains(u"token"_s));
    documented.remove(u"token"_s);
    QCOMPARE_EQ(sortedKeys(documented), sortedTableKeys());
}

// Creates a QCoreApplication, so the tests have an event loop without needing a display. The moc
// file is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(CommunityTest)
#include "tst_community.moc"
