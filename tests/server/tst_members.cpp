// The members list's pages and filters, the search by part of a pseudonym (trigram indexes and
// the walk for one or two characters), visits and crushes, on both engines.
#include "pgcluster.h"
#include "serverfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each test has a _data partner, so each runs once per engine row and expects the same results
// from every engine.
class MembersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchByPartOfPseudonym_data() { ServerFixture::addEngineRows(); }
    void searchByPartOfPseudonym();
    void searchOrderLimitAndRenames_data() { ServerFixture::addEngineRows(); }
    void searchOrderLimitAndRenames();
    void listPagesNewestFirst_data() { ServerFixture::addEngineRows(); }
    void listPagesNewestFirst();
    void visitsAndCrushes_data() { ServerFixture::addEngineRows(); }
    void visitsAndCrushes();
};

namespace {

// Keeps the order of the rows. A row without the key, or with a value that is not a string, adds
// an empty string, so the positions still match the array.
QStringList values(const QJsonArray &array, const QString &key)
{
    QStringList result;
    for (const auto &item : array)
        result << item.toObject().value(key).toString();
    return result;
}

/// A profile change that moves the member to Lyon (another region than the sign-up's Rennes).
Fields lyonProfile(const QString &pseudo, const QString &naissance)
{
    // The pseudonym is part of the form: passing the current one keeps it, passing another renames
    // the member. The birth year is the other value the tests vary; the rest stays the same.
    return { { u"pseudo"_s, pseudo }, { u"ville"_s, u"Lyon"_s }, { u"codepostal"_s, u"69003"_s },
        { u"naissance"_s, naissance }, { u"religion"_s, u"8"_s }, { u"origines"_s, u"1"_s },
        { u"cheveuxx"_s, u"1"_s }, { u"yeuxx"_s, u"2"_s }, { u"fumeurs"_s, u"2"_s },
        { u"sportifs"_s, u"1"_s }, { u"enfants"_s, u"2"_s }, { u"loisirs"_s, u"5"_s },
        { u"matrimoniales"_s, u"1"_s } };
}

// Returns the pseudonyms in the order the server gave them, so the callers check the ranking along
// with the matches.
QStringList find(ServerFixture &server, const QString &token, const QString &text)
{
    return values(
        server.post(u"recuppseudo"_s, { { u"pseudo"_s, text } }, token).array(), u"pseudo"_s);
}

} // namespace

void MembersTest::searchByPartOfPseudonym()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    // Three of the names hold "ann" at the start, in the middle or near the end, in mixed case;
    // the other two do not contain it.
    for (const QString &pseudo : { u"Joanne"_s, u"Hannah"_s, u"Bob"_s, u"Annabelle"_s, u"Zoe42"_s })
        server.signUp(pseudo, u"2"_s);
    // The order is alphabetical and not that of the sign-ups, where Joanne came first. Anna
    // matches too but is the asker.
    const QStringList ann { u"Annabelle"_s, u"Hannah"_s, u"Joanne"_s };
    // A text to search for and the exact list expected, where an empty list means no match.
    struct Case {
        QString text;
        QStringList found;
    };
    // One and two characters take the walk, three and more the trigram index.
    const Case cases[] = { { u"a"_s, ann }, { u"AN"_s, ann }, { u"ann"_s, ann },
        { u"NNAH"_s, { u"Hannah"_s } }, { u"jOaN"_s, { u"Joanne"_s } },
        { u"  bob "_s, { u"Bob"_s } }, { u"e4"_s, { u"Zoe42"_s } }, { u"42"_s, { u"Zoe42"_s } },
        { u"zz"_s, {} }, { u"xyz"_s, {} }, { u"Annabellea"_s, {} }, { u"%"_s, {} }, { u"a%"_s, {} },
        { u"_"_s, {} }, { u"a_n"_s, {} }, { u"!"_s, {} }, { u"\""_s, {} }, { u"an\"n"_s, {} },
        { u"ann OR bob"_s, {} }, { u"é"_s, {} } };
    // The cases cover letter case, spaces around the text and characters with a meaning in a
    // query. "%", "_", quotes and OR must be taken literally: as a wildcard, "a%" would find
    // Annabelle instead of nothing.
    for (const Case &c : cases)
        QCOMPARE_EQ(find(server, anna, c.text), c.found);
    // The asker is never among the results.
    QVERIFY(!find(server, anna, u"anna"_s).contains(u"Anna"_s));
    // "hann" matches Hannah alone, so the first hit is hers and its other fields can be compared
    // with her sign-up.
    const QJsonObject hit = server.post(u"recuppseudo"_s, { { u"pseudo"_s, u"hann"_s } }, anna)
                                .array()
                                .first()
                                .toObject();
    QCOMPARE_EQ(hit.value(u"genre"_s).toString(), u"2"_s);
    // The hit carries the member's number, the same one the fixture looks up by pseudonym.
    QCOMPARE_EQ(hit.value(u"indice"_s).toString(), server.memberNumber(u"Hannah"_s));
    QVERIFY(hit.value(u"photoa"_s).toString().endsWith(u"/photos/defaut.jpg"_s));
}

void MembersTest::searchOrderLimitAndRenames()
{
    VELUNOR_FIXTURE(server);
    const QString viewer = server.signUp(u"Viewer"_s, u"2"_s);
    QStringList lot;
    // The 55 members sign up from Lot54 down to Lot00, while prepending leaves the list in
    // ascending order. Results given oldest first would therefore fail.
    for (int i = 54; i >= 0; --i) {
        // The padding to two digits matters: without it "Lot5" would sort after "Lot49" and would
        // also match "t5" below.
        const QString pseudo = u"Lot"_s + QString::number(i).rightJustified(2, u'0');
        server.signUp(pseudo);
        lot.prepend(pseudo);
    }
    // At most 50, by pseudonym, whichever index serves the text.
    for (const QString &text : { u"lot"_s, u"lo"_s, u"l"_s })
        QCOMPARE_EQ(find(server, viewer, text), lot.mid(0, 50));
    // The five members cut off by the limit, Lot50 to Lot54, can still be found with a narrower
    // text.
    QCOMPARE_EQ(find(server, viewer, u"t5"_s), lot.mid(50));
    // The empty text gives the 20 newest members.
    QCOMPARE_EQ(find(server, viewer, QString()).size(), 20);
    // Lot00 signed up last, so it leads the newest members.
    QCOMPARE_EQ(find(server, viewer, QString()).first(), u"Lot00"_s);

    // A new pseudonym is found at once, the old one no more.
    const QString token = server.signUp(u"Bobby"_s);
    // Finding the old name first shows that it was searchable, so its absence after the renaming
    // means something.
    QCOMPARE_EQ(find(server, viewer, u"bobb"_s), QStringList { u"Bobby"_s });
    // The renaming goes through the ordinary profile form, whose answer already carries the new
    // pseudonym.
    QCOMPARE_EQ(server.post(u"modifprofil"_s, lyonProfile(u"Roberto"_s, u"1980"_s), token)
                    .object()
                    .value(u"pseudo"_s)
                    .toString(),
        u"Roberto"_s);
    QCOMPARE_EQ(find(server, viewer, u"bobb"_s), QStringList());
    // Four or more characters use the trigram index and the two of "rt" use the walk, so both ways
    // must know the new name.
    QCOMPARE_EQ(find(server, viewer, u"ROBER"_s), QStringList { u"Roberto"_s });
    QCOMPARE_EQ(find(server, viewer, u"rt"_s), QStringList { u"Roberto"_s });
}

// The 23 members make pages of 10, 10 and 3. The viewer signed up as well but is not in her own
// list.
void MembersTest::listPagesNewestFirst()
{
    VELUNOR_FIXTURE(server);
    const QString viewer = server.signUp(u"Viewer"_s, u"2"_s);
    QStringList newestFirst;
    // The year comes from the server's clock, so the ages computed there fit whatever date the
    // test runs on.
    const int year = server.clock.now().date().year();
    for (int i = 0; i < 23; ++i) {
        const QString pseudo = u"Member"_s + QString::number(i).rightJustified(2, u'0');
        const QString token = server.signUp(pseudo);
        newestFirst.prepend(pseudo);
        // Every third member lives in Lyon, born 20 years ago (age range code 1: 18-25).
        if (i % 3 == 0)
            server.post(u"modifprofil"_s, lyonProfile(pseudo, QString::number(year - 20)), token);
    }
    auto page = [&](const Fields &fields) { return server.post(u"inscrits"_s, fields, viewer); };
    QStringList listed;
    // The pages are joined and compared as one list, which would show a member repeated or lost
    // where two pages meet.
    for (int p = 1; p <= 3; ++p) {
        const HttpReply reply = page({ { u"page"_s, QString::number(p) } });
        QCOMPARE_EQ(reply.xmlTexts(u"nbrepage"_s), QStringList { u"3"_s });
        QCOMPARE_EQ(reply.xmlTexts(u"numero"_s), QStringList { QString::number(p) });
        listed += reply.xmlTexts(u"pseudo"_s);
    }
    QCOMPARE_EQ(listed, newestFirst);
    // A page past the end is empty; it does not fall back to the last one.
    QCOMPARE_EQ(page({ { u"page"_s, u"4"_s } }).xmlTexts(u"pseudo"_s), QStringList());
    // Zero, a negative number, a word and an empty text all give the first page.
    for (const QString &first : { u"0"_s, u"-5"_s, u"un"_s, QString() })
        QCOMPARE_EQ(page({ { u"page"_s, first } }).xmlTexts(u"pseudo"_s), newestFirst.mid(0, 10));

    // Region and age range: the eight members moved to Lyon, newest first, on one page.
    QStringList lyon;
    // Counts 21, 18 and so on down to 0, the same eight members that the loop above moved, newest
    // first.
    for (int i = 21; i >= 0; i -= 3)
        lyon << u"Member"_s + QString::number(i).rightJustified(2, u'0');
    // Here 84 selects the members moved to Lyon and 53 those left in the region of the sign-up.
    const Fields inLyon { { u"lesregions"_s, u"84"_s }, { u"page"_s, u"1"_s } };
    const HttpReply region = page(inLyon);
    QCOMPARE_EQ(region.xmlTexts(u"pseudo"_s), lyon);
    QCOMPARE_EQ(region.xmlTexts(u"nbrepage"_s), QStringList { u"1"_s });
    // The town sent was plain "Lyon" with postcode 69003; the list shows the name with its
    // district.
    QCOMPARE_EQ(region.xmlTexts(u"ville"_s).first(), u"Lyon 3e Arrondissement"_s);
    QCOMPARE_EQ(region.xmlTexts(u"age"_s).first(), u"20"_s);
    QCOMPARE_EQ(
        page({ { u"ages"_s, u"1"_s }, { u"lesregions"_s, u"84"_s } }).xmlTexts(u"pseudo"_s), lyon);
    // The two filters must hold together: the members in the age range live in the other region,
    // so nothing is left.
    QCOMPARE_EQ(page({ { u"ages"_s, u"1"_s }, { u"lesregions"_s, u"53"_s } }).xmlTexts(u"pseudo"_s),
        QStringList());
    // A filter that matches the rest: page 2 of 2, the last five.
    const HttpReply rest = page({ { u"lesregions"_s, u"53"_s }, { u"page"_s, u"2"_s } });
    // Of 23 members 8 moved away, and the 15 left fill one page of 10 and one of 5. The last is
    // Member01, since Member00, the oldest, is in Lyon.
    QCOMPARE_EQ(rest.xmlTexts(u"nbrepage"_s), QStringList { u"2"_s });
    QCOMPARE_EQ(rest.xmlTexts(u"pseudo"_s).size(), 5);
    QCOMPARE_EQ(rest.xmlTexts(u"pseudo"_s).last(), u"Member01"_s);
}

// Visits and crushes feed one list, read at "coupdefoudre" by the member who received them.
void MembersTest::visitsAndCrushes()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const Fields toBob { { u"pseudo"_s, u"Bob"_s } };
    // Her own profile is no visit.
    server.post(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Anna"_s } }, anna);
    QCOMPARE_EQ(server.post(u"coupdefoudre"_s, {}, anna).array(), QJsonArray());
    // Reading a profile does two things: it returns the profile and records the visit that the
    // next check finds in Bob's list.
    QCOMPARE_EQ(server.post(u"voirprofil/recupprofil"_s, toBob, anna)
                    .object()
                    .value(u"pseudo"_s)
                    .toString(),
        u"Bob"_s);
    QCOMPARE_EQ(values(server.post(u"coupdefoudre"_s, {}, bob).array(), u"pseudovisiteur"_s),
        QStringList { u"Anna"_s });
    // The value is returned raw so that the caller can read it with -1 as default; a missing
    // "ligne" then cannot pass for 0.
    auto crush = [&] {
        return server.post(u"requetecoupdecoeur"_s, toBob, anna).object().value(u"ligne"_s);
    };
    // The same request is sent twice on purpose: "ligne" is 0 for a new crush and 1 when it
    // already existed.
    QCOMPARE_EQ(crush().toInt(-1), 0);
    QCOMPARE_EQ(crush().toInt(-1), 1);
    // As with mails, choosing oneself gives 400 and an unknown pseudonym 404.
    QCOMPARE_EQ(
        server.post(u"requetecoupdecoeur"_s, { { u"pseudo"_s, u"Anna"_s } }, anna).status, 400);
    QCOMPARE_EQ(
        server.post(u"requetecoupdecoeur"_s, { { u"pseudo"_s, u"Nobody"_s } }, anna).status, 404);
    // Still one entry for Anna: the latest of her visit and crush.
    QCOMPARE_EQ(server.post(u"coupdefoudre"_s, {}, bob).array().size(), 1);
    // One removal must clear Anna's entry completely, although both a visit and a crush stand
    // behind it.
    server.post(u"supprimepseudo"_s, { { u"pseudo"_s, u"Anna"_s } }, bob);
    QCOMPARE_EQ(server.post(u"coupdefoudre"_s, {}, bob).array(), QJsonArray());
    // A later visit brings the entry back.
    server.post(u"voirprofil/recupprofil"_s, toBob, anna);
    // The removal hides what happened so far and does not bar Anna for good.
    QCOMPARE_EQ(server.post(u"coupdefoudre"_s, {}, bob).array().size(), 1);
}

QTEST_GUILESS_MAIN(MembersTest)
#include "tst_members.moc"
