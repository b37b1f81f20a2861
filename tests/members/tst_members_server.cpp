// The members list, the search, a profile, crushes and visits through the real screens on the
// real reference server. The members share this process; each step runs as one member by
// installing that member's transport.
#include "Events/customevent.h"
#include "alerts.h"
#include "app/ops/mail.h"
#include "app/ops/members.h"
#include "app/ops/profile.h"
#include "app/ops/signin.h"
#include "app/ops/wire.h"
#include "app/screenstack.h"
#include "cast.h"
#include "session/sessionpseudo.h"
#include "views/coupdecoeur.h"
#include "views/lesinscrits.h"
#include "views/recherche.h"
#include "views/voirprofil.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for each wait on the server. The QTRY macros poll and go on as soon
// as the condition holds, so a passing run does not spend this time.
constexpr int Wait = 10000;

// Keeps the order of the rows, so comparing the result also checks how the server sorted them.
QStringList pseudos(const RecordListModel &list)
{
    QStringList out;
    for (const Record &row : list.rows())
        out << row.value(u"pseudo"_s).toString();
    return out;
}

} // namespace

// Each test joins its members on the server, picks the acting one with as(), then opens a screen
// and waits for its answers. QObject has to remain the first base class, as moc requires.
class TestMembersServer : public QObject, Cast {
    Q_OBJECT

    void as(const Member &member)
    {
        // The qualification is needed because this method hides the base one; without it the call
        // would recurse. Transport and session must change together, or a screen would send as one
        // member while reading the session of another.
        Cast::as(member);
        sessionpseudo::instance().ouvrirSession(member.record);
    }
    /// Uploads a first photo and signs in again, so that the record says it is online.
    void withPhoto(Member &member)
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        // The two path parts come from the last four digits of the indice. The three zeros
        // guarantee four characters even for one digit: 7 becomes "0007" and gives "07" and "00",
        // while 123 becomes "000123" and gives "23" and "01".
        const QString padded = u"000"_s + member.record.value(wire::indice).toString();
        call(member,
            ops::envoi(jpeg.toBase64(), padded.right(2), padded.mid(padded.size() - 4, 2),
                member.record.value(wire::indice).toString())
                .request);
        // Replaces the member's record with the one from the new sign-in. A session opened earlier
        // from the old record does not follow by itself, so the caller has to use as() again.
        member.record = results::jsonObject(
            call(member, ops::loginpseudo(member.pseudo, u"secret1"_s).request));
        // The new sign-in brings its own token, and later calls over this member's transport must
        // carry it.
        member.net->setToken(member.record.value(wire::token).toString().toUtf8());
    }
    /// Blond hair in Rennes.
    void makeBlond(const Member &member)
    {
        ops::ProfileChange change;
        change.pseudo = member.pseudo;
        change.ville = u"Rennes"_s;
        change.codepostal = u"35000"_s;
        change.cheveuxx = u"3"_s;
        // As a QVERIFY inside a helper, a refused change is reported as a failure but does not
        // stop the calling test.
        QVERIFY(call(member, ops::modifprofil(change)).saved);
    }
    /// Every page of the list through its page buttons, from page 1; each page is read from
    /// its own answer (the list is emptied before the button is pressed).
    QStringList everyPage(lesinscrits *list, int expectedPages)
    {
        QStringList all;
        for (int p = 1; p <= expectedPages; ++p) {
            // With the old rows gone, a count above zero can only come from the new answer. This
            // requires every page up to expectedPages to hold at least one member.
            list->listeinscrits()->setRows({});
            list->transmission({ { u"indice"_s, p } });
            // The test macros contain a plain return, which does not compile in a function
            // returning a QStringList, hence the void lambdas. A failure leaves just the lambda,
            // so the walk continues with the next page.
            [&] { QTRY_COMPARE_WITH_TIMEOUT(list->listeinscrits()->count() > 0, true, Wait); }();
            [&] { QCOMPARE(list->nbrepages(), expectedPages); }();
            all += pseudos(*list->listeinscrits());
        }
        return all;
    }

private Q_SLOTS:
    // If this check fails, Qt Test skips the test function, so no step runs without a server.
    void init() { QVERIFY2(server().isRunning(), qPrintable(server().error())); }
    void cleanup() { reset(); }

    // 38 members make 4 pages; the 23 of them with blond hair make 3 pages of the filter.
    void pagesFiltersContactAndProfile()
    {
        // The viewer is not added to the expected names, so the later comparison also requires
        // that she does not appear in her own list.
        Member viewer = join(u"Viewer"_s, u"2"_s);
        QStringList newestFirst, blonds;
        for (int i = 0; i < 38; ++i) {
            // The number is padded to two digits, giving Inscrit00 to Inscrit37. Prepending each
            // name builds the expected order, newest first.
            Member m = join(u"Inscrit"_s + QString::number(i).rightJustified(2, u'0'));
            newestFirst.prepend(m.pseudo);
            if (i < 23) {
                makeBlond(m);
                blonds.prepend(m.pseudo);
            }
        }
        as(viewer);
        auto *list = open<lesinscrits>(u"lesinscrits"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list->nbrepages(), 4, Wait);
        QCOMPARE(list->pages().size(), 4);
        // At ten members a page this reads 10 + 10 + 10 + 8 names. The exact comparison catches a
        // member repeated or skipped where two pages meet, and it leaves the list on page 4 for
        // the next step.
        QCOMPARE(everyPage(list, 4), newestFirst);

        // The filter applied on page 4 asks for page 4 of the filtered list: empty.
        list->affinerecherche();
        QTRY_VERIFY_WITH_TIMEOUT(!list->regions().isEmpty(), Wait);
        QVERIFY(list->regions().contains(
            QVariantMap { { u"label"_s, u"Bretagne"_s }, { u"value"_s, u"53"_s } }));
        list->setProperty("cheveuxx", u"3"_s);
        list->validerecherche();
        // The count going from 4 to 3 tells that the filtered answer has arrived. Without this
        // wait the next two checks would look at the state before it.
        QTRY_COMPARE_WITH_TIMEOUT(list->nbrepages(), 3, Wait);
        QCOMPARE(list->page(), 4);
        QCOMPARE(list->listeinscrits()->count(), 0);
        QCOMPARE(everyPage(list, 3), blonds);

        // Contact: the viewer has written nothing yet, so the form opens with the row.
        list->transmission({ { u"indice"_s, 1 } });
        // The walk through the blond members ended on page 3, which holds 23 - 20 = 3 rows, so a
        // count of 10 means that page 1 has come in.
        QTRY_VERIFY_WITH_TIMEOUT(list->listeinscrits()->count() == 10, Wait);
        const Record row = list->listeinscrits()->rows().first();
        list->onListEvent(CustomEvent::CLICK_CONTACT, row);
        QTRY_COMPARE_WITH_TIMEOUT(
            ScreenStack::instance().currentKind(), u"contactbalinscrits"_s, Wait);
        QCOMPARE(ScreenStack::instance().currentData(), row);

        // Once the viewer's mail to him waits unread, the list warns instead.
        call(viewer, ops::envoimessage(row.value(wire::pseudo).toString(), u"Salut"_s, {}));
        // Opened again after the mail was sent. The row copied from the earlier screen is used
        // once more for the click below.
        list = open<lesinscrits>(u"lesinscrits"_s);
        QTRY_VERIFY_WITH_TIMEOUT(list->listeinscrits()->count() == 10, Wait);
        list->onListEvent(CustomEvent::CLICK_CONTACT, row);
        QTRY_COMPARE_WITH_TIMEOUT(alertMessages(),
            QStringList { u"Votre correspondant n'a pas encore lu votre dernier "
                          "message.Attendez qu'il le lise"_s },
            Wait);
        QCOMPARE(ScreenStack::instance().currentKind(), u"lesinscrits"_s);

        // The profile from the row.
        list->onListEvent(CustomEvent::CLICK_PROFIL, row);
        QCOMPARE(ScreenStack::instance().currentKind(), u"voirprofil"_s);
        auto *profile = adopt<voirprofil>();
        QTRY_COMPARE_WITH_TIMEOUT(profile->sex(), u"Il a"_s, Wait);
        // Region and hair are the result of makeBlond: the first row is one of the filtered
        // members, whose town was set to Rennes.
        QCOMPARE(profile->region(), u": Bretagne"_s);
        QCOMPARE(profile->cheveux().toLower(), u": blond"_s);
        // The expected age is the plain difference of calendar years from 1990, with no regard to
        // month and day.
        QCOMPARE(profile->age(),
            u": "_s + QString::number(QDate::currentDate().year() - 1990) + u" ans"_s);
    }

    void searchByPartOfPseudonym()
    {
        Member anna = join(u"Anna"_s, u"2"_s);
        for (const QString &p : { u"Roberta"_s, u"Bertrand"_s, u"Albert"_s })
            join(p, p == u"Roberta"_s ? u"2"_s : u"1"_s);
        as(anna);
        auto *search = open<recherche>(u"recherche"_s);
        // Opening already runs a search of its own. Its answer is awaited first, because a late
        // one would add its rows to those of the search below.
        QTRY_VERIFY_WITH_TIMEOUT(!search->contenantvgroup().isEmpty(), Wait); // the newest
        // The capitals match inside Roberta, at the start of Bertrand and at the end of Albert, so
        // the search ignores case and position. Anna is left out.
        search->setProperty("tapepseudo", u"BERT"_s);
        search->rechercher();
        QTRY_COMPARE_WITH_TIMEOUT(search->contenantvgroup().size(), 3, Wait);
        QStringList found, captions;
        for (const QVariant &r : search->contenantvgroup()) {
            found << r.toMap().value(u"pseudo"_s).toString();
            captions << r.toMap().value(u"libelle"_s).toString();
        }
        QCOMPARE(found, (QStringList { u"Albert"_s, u"Bertrand"_s, u"Roberta"_s }));
        QCOMPARE(
            captions, (QStringList { u"Le contacter"_s, u"Le contacter"_s, u"La contacter"_s }));
        // Each row carries in "donnees" the map that its contact button hands back to the screen.
        const QVariantMap roberta
            = search->contenantvgroup().at(2).toMap().value(u"donnees"_s).toMap();
        search->transmissiondonnees(roberta);
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"contactbal"_s, Wait);
        QCOMPARE(ScreenStack::instance().currentData().value(u"pseudo"_s), u"Roberta"_s);
        QVERIFY(!ScreenStack::instance().currentData().value(u"indice"_s).toString().isEmpty());
    }

    // A visit and two crushes from Chloe; Denis sees her entry, answers her, deletes it.
    void crushTwiceAndTheVisitListed()
    {
        Member chloe = join(u"Chloe"_s, u"2"_s), denis = join(u"Denis"_s);
        as(chloe);
        auto *profile = open<voirprofil>(u"voirprofil"_s, { { u"pseudo"_s, u"Denis"_s } });
        QTRY_COMPARE_WITH_TIMEOUT(profile->sex(), u"Il a"_s, Wait);
        profile->coupdecoeurs(); // no photo yet: refused on the spot
        QCOMPARE(alertMessages(),
            QStringList { u"Pour envoyer un coup  de coeur vous devez uploader une photo à "
                          "votre pseudo"_s });
        // Messages accumulate until they are closed, so the lists compared below have to start
        // empty.
        closeAlerts();

        withPhoto(chloe);
        // withPhoto replaced Chloe's record, so the session is opened again from it; the photo
        // state checked next is read from the session.
        as(chloe);
        QCOMPARE(sessionpseudo::instance().photomembrea(), u"3"_s);
        profile = open<voirprofil>(u"voirprofil"_s, { { u"pseudo"_s, u"Denis"_s } });
        profile->coupdecoeurs();
        // The first crush must be confirmed before the second is sent, so that the second is
        // certain to find it on the server.
        QTRY_COMPARE_WITH_TIMEOUT(
            alertMessages(), QStringList { u"Votre coup de coeur a été envoyé"_s }, Wait);
        profile->coupdecoeurs();
        QTRY_COMPARE_WITH_TIMEOUT(alertMessages().size(), 2, Wait);
        QCOMPARE(alertMessages().last(), u"Vous avez dejà envoyé un coup de coeur à Denis"_s);
        closeAlerts();

        as(denis);
        auto *crushes = open<coupdecoeur>(u"coupdecoeur"_s);
        // One entry is expected although Chloe opened the profile twice and sent a crush: they do
        // not add up to several rows.
        QTRY_COMPARE_WITH_TIMEOUT(crushes->conteneur().size(), 1, Wait);
        const QVariantMap entry = crushes->conteneur().first().toMap();
        // Only the start of the text is compared, as what follows depends on the moment of the
        // visit.
        QVERIFY2(
            entry.value(u"texte"_s).toString().startsWith(u"Chloe\n a visité votre profil le \n"_s),
            qPrintable(entry.value(u"texte"_s).toString()));
        // This caption has two spaces after the article, unlike the one in the list and the
        // search.
        QCOMPARE(entry.value(u"libelle"_s), u"La  contacter"_s);
        QVERIFY(entry.value(u"photo"_s).toString().startsWith(u"http://127.0.0.1:"_s));
        crushes->donneescontact(entry.value(u"donnees"_s).toMap());
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"contactbal"_s, Wait);
        QCOMPARE(ScreenStack::instance().currentData().value(u"pseudo"_s), u"Chloe"_s);

        // The deletion lands before the screen opened anew lists.
        crushes = open<coupdecoeur>(u"coupdecoeur"_s);
        QTRY_COMPARE_WITH_TIMEOUT(crushes->conteneur().size(), 1, Wait);
        // The deletion also opens the crushes screen anew, so the object holding the remaining
        // entries is the one adopted below and not this one.
        crushes->donneessupprime(crushes->conteneur().first().toMap().value(u"donnees"_s).toMap());
        QCOMPARE(ScreenStack::instance().currentKind(), u"coupdecoeur"_s);
        auto *reopened = adopt<coupdecoeur>();
        // A fixed wait, because the expected list is empty and a new screen is empty too before
        // its answer: a polling check would pass at once and prove nothing.
        QTest::qWait(500);
        QCOMPARE(reopened->conteneur(), QVariantList());
        // Asks the server directly as Denis, so the deletion is confirmed there and not just in
        // what the screen shows.
        const QJsonArray left = results::jsonArray(call(denis, ops::coupdefoudre().request));
        QCOMPARE(left, QJsonArray());
    }
};

QTEST_MAIN(TestMembersServer)
#include "tst_members_server.moc"
