// The mailbox's read state against the "un"/"zero" answers, the menu's count, and the texts
// that a mail carries.
#include "pgcluster.h"
#include "serverfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The first two tests run once per engine row; refusedRecipients has no _data partner and runs
// once on the default engine.
class MailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readStateFollowsTheMailbox_data() { ServerFixture::addEngineRows(); }
    void readStateFollowsTheMailbox();
    void longMailsAndMarkup_data() { ServerFixture::addEngineRows(); }
    void longMailsAndMarkup();
    void refusedRecipients();
};

namespace {

// One member's view of the mailbox. Nothing is stored: each call asks the server again, so the
// same object shows the state after a write too. It refers to the fixture, which must outlive it.
struct Mailbox {
    ServerFixture &server;
    QString token;
    // Rows come newest first. Listing them does not mark them as read, unlike the live messages.
    QJsonArray rows() const { return server.post(u"recupmessage"_s, {}, token).array(); }
    // Gives -1 when the number is missing, so a failed request is not taken for an empty mailbox.
    int count() const
    {
        return server.post(u"nombremessagesbal"_s, {}, token)
            .object()
            .value(u"nbremessages"_s)
            .toInt(-1);
    }
    // The text ends in ", lu" or ", non lu". Tests must compare with the comma, since " lu" alone
    // ends both.
    QString lecture(int row) const
    {
        return rows().at(row).toObject().value(u"lecture"_s).toString();
    }
    // The row is a position, not an identity: after a deletion the same number means another mail.
    QString indice(int row) const
    {
        return rows().at(row).toObject().value(u"indice"_s).toString();
    }
};

/// The three screens' answer to "may the asker write to pseudo (number numero) again?".
QStringList mayWrite(
    ServerFixture &server, const QString &token, const QString &pseudo, const QString &numero)
{
    // The three screens answer under the same key, "message", but take different fields, so path
    // and fields are the parameters.
    const auto message = [&](const QString &path, const Fields &fields) {
        return server.post(path, fields, token).object().value(u"message"_s).toString();
    };
    // The first screen knows the recipient by pseudonym, the second by number and the third by
    // both. The order is fixed so that the list can be compared whole.
    return { message(u"lesinscrits/nbremessages"_s, { { u"destinataire"_s, pseudo } }),
        message(u"recherche/nbremessages"_s, { { u"indicepseudo"_s, numero } }),
        message(u"coupdecoeur/infomessage"_s,
            { { u"datapseudo"_s, pseudo }, { u"dataindice"_s, numero } }) };
}

// "un" on all three screens: an unread mail from the asker still waits at the recipient.
const QStringList un { u"un"_s, u"un"_s, u"un"_s };
// "zero" on all three screens: nothing from the asker is left unread, so writing again is allowed.
const QStringList zero { u"zero"_s, u"zero"_s, u"zero"_s };

} // namespace

void MailTest::readStateFollowsTheMailbox()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString annaNumber = server.memberNumber(u"Anna"_s);
    const QString bobNumber = server.memberNumber(u"Bob"_s);
    const Mailbox bobs { server, bob }, annas { server, anna };

    // The two mails go through different paths, one naming Bob by pseudonym and the other by
    // number with another text field. Both must land in the same mailbox.
    server.post(u"envoimessage"_s, { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, u"Un"_s } }, anna);
    server.post(
        u"lecontacterbal"_s, { { u"indice"_s, bobNumber }, { u"textarea"_s, u"Deux"_s } }, anna);
    QCOMPARE_EQ(bobs.count(), 2);
    QVERIFY(bobs.lecture(0).endsWith(u", non lu"_s));
    QCOMPARE_EQ(mayWrite(server, anna, u"Bob"_s, bobNumber), un);

    // Reading the older mail leaves the newer one unread: still "un".
    server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, bobs.indice(1) } }, bob);
    // Opening a mail changes that row alone. Both rows are checked, so marking the wrong one or
    // the whole mailbox would fail.
    QVERIFY(bobs.lecture(1).endsWith(u", lu"_s));
    QVERIFY(bobs.lecture(0).endsWith(u", non lu"_s));
    QCOMPARE_EQ(mayWrite(server, anna, u"Bob"_s, bobNumber), un);
    // With the newer mail opened as well, no unread one is left and the answer turns to "zero".
    server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, bobs.indice(0) } }, bob);
    QCOMPARE_EQ(mayWrite(server, anna, u"Bob"_s, bobNumber), zero);
    QCOMPARE_EQ(bobs.count(), 2); // the count is of the mails kept, read or not

    // Bob's answer is Bob's mail to Anna: unread by her until she opens it.
    server.post(u"repondrebals"_s,
        { { u"pseudo"_s, u"Anna"_s }, { u"indice"_s, bobs.indice(0) },
            { u"repmessage"_s, u"Merci"_s } },
        bob);
    QCOMPARE_EQ(annas.count(), 1);
    // The state is kept per direction: Bob now waits for Anna, while Anna may still write to Bob.
    QCOMPARE_EQ(mayWrite(server, bob, u"Anna"_s, annaNumber), un);
    QCOMPARE_EQ(mayWrite(server, anna, u"Bob"_s, bobNumber), zero);

    // A mail deleted unread no longer holds the sender back; only one's own mail goes.
    QCOMPARE_EQ(
        server.post(u"supprimermessage"_s, { { u"indice"_s, annas.indice(0) } }, bob).status, 404);
    // Bob's attempt with the same indice came first and had to leave the mail in place, otherwise
    // Anna's own deletion could not answer 200.
    QCOMPARE_EQ(
        server.post(u"supprimermessage"_s, { { u"indice"_s, annas.indice(0) } }, anna).status, 200);
    QCOMPARE_EQ(annas.count(), 0);
    QCOMPARE_EQ(mayWrite(server, bob, u"Anna"_s, annaNumber), zero);
    // The indice is saved before the deletion, because afterwards row 0 would be the other mail
    // and the repeated requests would hit that one.
    const QString gone = bobs.indice(0);
    QCOMPARE_EQ(server.post(u"supprimermessage"_s, { { u"indice"_s, gone } }, bob).status, 200);
    QCOMPARE_EQ(server.post(u"supprimermessage"_s, { { u"indice"_s, gone } }, bob).status, 404);
    QCOMPARE_EQ(
        server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, gone } }, bob).status, 404);
    QCOMPARE_EQ(bobs.count(), 1);
}

void MailTest::longMailsAndMarkup()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const Mailbox bobs { server, bob };
    // The longest text taken, of characters that travel percent-encoded.
    QString longest = u"<br/><b>é</b>\n"_s;
    // The start has 14 characters and a pass adds 5, so the loop stops at 10004 and the cut below
    // brings the text to exactly 10000.
    while (longest.size() < 10000)
        longest += u"é+ &%"_s;
    longest.truncate(10000);
    // One character over the limit, 10001, is refused outright, not shortened: the mailbox must
    // still be empty afterwards.
    QCOMPARE_EQ(server
                    .post(u"envoimessage"_s,
                        { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, longest + u'x' } }, anna)
                    .status,
        400);
    QCOMPARE_EQ(bobs.count(), 0);
    QCOMPARE_EQ(
        server.post(u"envoimessage"_s, { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, longest } }, anna)
            .status,
        200);
    // The limit applies to the text as sent. Its one line break becomes four characters, so the
    // text read back has 10003. The tags in it must come back unescaped.
    const QString stored
        = server.post(u"liremessagebal/infomessage"_s, { { u"indice"_s, bobs.indice(0) } }, bob)
              .object()
              .value(u"message"_s)
              .toString();
    // Line breaks are written <br>; every other character comes back as sent.
    QCOMPARE_EQ(stored, QString(longest).replace(u'\n', u"<br>"_s));
}

void MailTest::refusedRecipients()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    // Writing to oneself is a bad request, 400, while an unknown pseudonym is not found, 404. The
    // two paths name their text field differently.
    const Fields toSelf { { u"pseudo"_s, u"Anna"_s }, { u"area"_s, u"Moi"_s } };
    QCOMPARE_EQ(server.post(u"envoimessage"_s, toSelf, anna).status, 400);
    const Fields toNobody { { u"pseudo"_s, u"Personne"_s }, { u"textarea"_s, u"Allo"_s } };
    QCOMPARE_EQ(server.post(u"lecontacterbal"_s, toNobody, anna).status, 404);
    // The mail to herself would have landed here, so the empty list shows that the refusal stored
    // nothing.
    QCOMPARE_EQ(server.post(u"recupmessage"_s, {}, anna).array(), QJsonArray());
}

QTEST_GUILESS_MAIN(MailTest)
#include "tst_mail.moc"
