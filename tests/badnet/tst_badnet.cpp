// The client's screens on a phone's link: slow and lossy, cut for ten seconds, and the phone's
// address changed mid-session. Runs in the client's namespace of scripts/badnet.sh, against
// the reference server on the other side of the shaped link; prints its figures as
// "figures:" lines (docs/badnetwork.md is made from them).
#include "IR/listemessage.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "app/screenstack.h"
#include "badnet.h"
#include "cast.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/boiteauxlettres.h"
#include "views/contact.h"
#include "views/contactbalinscrits.h"
#include "views/lesinscrits.h"
#include "views/liremesmessdirect.h"
#include "views/login.h"
#include "views/messagedirectlive.h"
#include "views/pagelogin.h"
#include "views/textarea.h"
#include "views/textarearepondremessagedirectlive.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// The lobby's timers: the heartbeat and the message count every 2 s, unguarded; the duo watch
/// every second, at most one on its way.
struct Poll {
    QString path;
    int periodMs;
    bool guarded;
};
const QList<Poll> lobbyPolls = {
    { u"deconnexion"_s, 2000, false },
    { u"login/nbremessages"_s, 2000, false },
    { u"duoaccepte"_s, 1000, true },
};

/// The longest a request stays on its way (the transport's deadline): what bounds the
/// requests of an unguarded timer in flight.
constexpr int RequestDeadlineMs = HttpTransport::Limits {}.deadlineMs;

} // namespace

class TestBadNetwork : public QObject, Cast {
    Q_OBJECT

public:
    TestBadNetwork()
        : Cast(BadNet::serviceUrl())
    {
    }

private:
    static QStringList alerts()
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }
    /// Presses "Lire" on the list's first row, as its renderer and the list do.
    static bool readFirst(messagedirectlive *list)
    {
        if (list->listeconnectes()->rows().isEmpty())
            return false;
        listemessage renderer;
        renderer.setRow(list->listeconnectes()->rows().first());
        const QVariantMap event = renderer.press(true);
        list->onListEvent(event.value(u"type"_s).toString(), event.value(u"data"_s).toMap());
        return true;
    }
    /// The member in the lobby, its list loaded.
    login *lobby(const Member &member)
    {
        as(member);
        auto *screen = open<login>(u"login"_s);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(screen->listeconnectes()->isLoaded(), Wait); }();
        return screen;
    }
    /// The row of that member in the members list, loaded through its screen.
    Record memberRow(const Member &from, const QString &pseudo)
    {
        as(from);
        auto *list = open<lesinscrits>(u"lesinscrits"_s);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(list->listeinscrits()->isLoaded(), Wait); }();
        for (const Record &row : list->listeinscrits()->rows())
            if (row.value(wire::pseudo) == pseudo)
                return row;
        return {};
    }
    /// How many mails the member's mailbox lists.
    int mailCount(const Member &member)
    {
        as(member);
        auto *box = open<boiteauxlettres>(u"boiteauxlettres"_s);
        if (!QTest::qWaitFor([&] { return box->isVide() || !box->blocs().isEmpty(); }, Wait))
            return -1;
        return int(box->blocs().size());
    }
    /// The lobby's polls over a spell: each timer sends at its period and none piles up.
    static void checkPolls(const Member &member, const QString &name, int spellMs)
    {
        QHash<QString, Traffic> before;
        for (const Poll &poll : lobbyPolls)
            before[poll.path] = member.net->traffic(poll.path);
        QTest::qWait(spellMs);
        for (const Poll &poll : lobbyPolls) {
            const Traffic now = member.net->traffic(poll.path);
            const int sent = now.sent - before[poll.path].sent;
            const int expected = spellMs / poll.periodMs;
            qInfo().noquote() << u"figures: %1 | %2 | every %3 ms | sent %4 of %5 ticks | "
                                 "answered %6 | failed %7 | most in flight %8"_s
                                     .arg(name, poll.path)
                                     .arg(poll.periodMs)
                                     .arg(sent)
                                     .arg(expected)
                                     .arg(now.answered - before[poll.path].answered)
                                     .arg(now.failed - before[poll.path].failed)
                                     .arg(now.mostInFlight);
            // A guarded watch skips the ticks while its request is on its way.
            QVERIFY2(sent >= expected * 6 / 10 && sent <= expected + 1, qPrintable(poll.path));
            QVERIFY2(now.mostInFlight <= (poll.guarded ? 1 : RequestDeadlineMs / poll.periodMs + 1),
                qPrintable(poll.path));
        }
    }
    /// Milliseconds until every lobby poll has been answered again, or -1 after `limitMs`;
    /// each poll's own time printed.
    static qint64 recovery(const Member &member, const QString &name, int limitMs)
    {
        QHash<QString, int> answered;
        QHash<QString, qint64> back;
        for (const Poll &poll : lobbyPolls)
            answered[poll.path] = member.net->traffic(poll.path).answered;
        QElapsedTimer clock;
        clock.start();
        const bool all = QTest::qWaitFor(
            [&] {
                for (const Poll &poll : lobbyPolls)
                    if (!back.contains(poll.path)
                        && member.net->traffic(poll.path).answered > answered[poll.path])
                        back[poll.path] = clock.elapsed();
                return back.size() == lobbyPolls.size();
            },
            limitMs);
        for (const Poll &poll : lobbyPolls)
            qInfo().noquote() << u"figures: %1 | %2 | answered again after %3 ms | resent %4 | "
                                 "second attempts alongside %5"_s.arg(name, poll.path)
                                     .arg(back.value(poll.path, -1))
                                     .arg(member.net->traffic(poll.path).resent)
                                     .arg(member.net->traffic(poll.path).alongside);
        return all ? clock.elapsed() : -1;
    }
    static void printInFlight(const Member &member, const QString &name)
    {
        for (const Poll &poll : lobbyPolls)
            qInfo().noquote() << u"figures: %1 | %2 | in flight now %3 | most in flight %4"_s
                                     .arg(name, poll.path)
                                     .arg(member.net->traffic(poll.path).inFlight)
                                     .arg(member.net->traffic(poll.path).mostInFlight);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(BadNet::inBed(), "run it through scripts/badnet.sh run");
        QVERIFY(BadNet::serviceUrl().scheme() == u"https");
    }
    void cleanup()
    {
        reset();
        QVERIFY2(BadNet::restore() && BadNet::shape(0, 0, 0), qPrintable(BadNet::lastError()));
    }

    // 300 +- 100 ms and 5 % loss each way: the member's whole round works, once each.
    void slowLossyLink()
    {
        QVERIFY2(BadNet::shape(300, 100, 5), qPrintable(BadNet::lastError()));
        const Member anna = join(u"Anna"_s), bruno = join(u"Bruno"_s);
        QVERIFY2(!anna.record.isEmpty() && !bruno.record.isEmpty(), "registration failed");
        call(bruno, ops::deconnexion());

        // Anna signs in on the sign-in screen and lands in the lobby, which lists Bruno.
        Member phone = newcomerClient();
        phone.pseudo = anna.pseudo;
        as(phone);
        auto *form = open<pagelogin>(u"pagelogin"_s);
        form->setProperty("pseudo", anna.pseudo);
        form->setProperty("passe", u"secret1"_s);
        QElapsedTimer signIn;
        signIn.start();
        form->validation();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"login"_s, Wait);
        auto *hall = adopt<login>();
        QTRY_VERIFY_WITH_TIMEOUT(hall->listeconnectes()->isLoaded(), Wait);
        qInfo().noquote() << u"figures: slow | sign-in to a loaded lobby %1 ms"_s.arg(
            signIn.elapsed());
        bool listed = false;
        for (const Record &row : hall->listeconnectes()->rows())
            listed = listed || row.value(wire::pseudo) == bruno.pseudo;
        QVERIFY(listed);
        checkPolls(phone, u"slow"_s, 12000);

        // A live message and its answer, each delivered once.
        auto *card = open<contact>(u"contact"_s, lobbyRow(bruno));
        card->infoconnecte();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"textarea"_s, Wait);
        adopt<textarea>()->envoimess(u"Bonjour Bruno"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(bruno)), QStringList { u"message de Anna"_s }, Wait);
        QVERIFY(readFirst(messages(bruno)));
        QCOMPARE(ScreenStack::instance().currentKind(), u"liremesmessdirect"_s);
        auto *reading = adopt<liremesmessdirect>();
        QTRY_COMPARE_WITH_TIMEOUT(reading->message(), u"Bonjour Bruno"_s, Wait);
        reading->repondreaumessage();
        adopt<textarearepondremessagedirectlive>()->envoyermessage(u"Bonjour Anna"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(phone)), QStringList { u"message de Bruno"_s }, Wait);

        // A mail from the members list, stored once.
        const Record row = memberRow(phone, bruno.pseudo);
        QVERIFY(!row.isEmpty());
        closeAlerts();
        open<contactbalinscrits>(u"contactbalinscrits"_s, row)->envoyer(u"Un café ?"_s);
        QTRY_COMPARE_WITH_TIMEOUT(mailCount(bruno), 1, Wait);
        QTest::qWait(3000); // a resend arriving late would be stored by now
        QCOMPARE(mailCount(bruno), 1);
        QCOMPARE(infos(messages(bruno)).count(u"message de Anna"_s), 0); // read, then answered
        QCOMPARE(alerts().filter(u"n'a pas pu être envoyé"_s), QStringList {});
        qInfo().noquote() << u"figures: slow | live message and answer delivered once each, "
                             "mail stored once; requests resent: %1"_s.arg(
                                 phone.net->traffic(u"areacontacter"_s).resent
                                 + phone.net->traffic(u"envoimessage"_s).resent);
    }

    // Ten seconds without any packet: the lobby carries on by itself once the link is back,
    // and what the member sent meanwhile arrives.
    void tenSecondCut()
    {
        QVERIFY2(BadNet::shape(300, 100, 0), qPrintable(BadNet::lastError()));
        const Member anna = join(u"Alice"_s), bruno = join(u"Boris"_s);
        QVERIFY2(!anna.record.isEmpty() && !bruno.record.isEmpty(), "registration failed");
        const Record row = memberRow(anna, bruno.pseudo);
        QVERIFY(!row.isEmpty());
        lobby(anna);

        QVERIFY2(BadNet::cut(), qPrintable(BadNet::lastError()));
        QElapsedTimer cut;
        cut.start();
        // A mail and a live message written as the cut begins: on their way through all of it.
        ScreenStack::instance().open(u"lesinscrits"_s);
        open<contactbalinscrits>(u"contactbalinscrits"_s, row)->envoyer(u"Tu es là ?"_s);
        open<textarea>(u"textarea"_s, lobbyRow(bruno))->envoimess(u"Coucou Boris"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        auto *hall = adopt<login>();
        QTest::qWait(int(10000 - cut.elapsed()));
        printInFlight(anna, u"cut"_s);
        qInfo().noquote() << u"figures: cut | notices meanwhile: %1 | lobby list failed: %2"_s.arg(
            alerts().join(u" / "_s), hall->listeconnectes()->isFailed() ? u"yes"_s : u"no"_s);
        QVERIFY2(BadNet::restore(), qPrintable(BadNet::lastError()));

        const qint64 back = recovery(anna, u"cut"_s, 30000);
        qInfo().noquote() << u"figures: cut | lobby answered again %1 ms after the link"_s.arg(
            back);

        // Sent, or offered again: never lost without a word.
        bool offered = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                offered = !alerts().filter(u"Votre message à Boris n'a pas pu"_s).isEmpty();
                return offered || mailCount(bruno) == 1;
            },
            Wait));
        closeAlerts();
        // Each look opens the list afresh: bounded by the wait, not by the looks.
        QVERIFY(QTest::qWaitFor(
            [&] { return infos(messages(bruno)) == QStringList { u"message de Alice"_s }; }, Wait));
        qInfo().noquote() << u"figures: cut | mail %1 | live message delivered once"_s.arg(
            offered ? u"offered again"_s : u"delivered once"_s);
        QCOMPARE(mailCount(bruno), offered ? 0 : 1);
        QVERIFY2(back >= 0 && back <= 2500, qPrintable(u"lobby back after %1 ms"_s.arg(back)));
    }

    // Twenty seconds without any packet, past the requests' deadline: the live message written
    // as the cut began fails, and the member is told and gets it back to send it again.
    void longCut()
    {
        QVERIFY2(BadNet::shape(300, 100, 0), qPrintable(BadNet::lastError()));
        const Member anna = join(u"Amelie"_s), bruno = join(u"Basile"_s);
        QVERIFY2(!anna.record.isEmpty() && !bruno.record.isEmpty(), "registration failed");
        lobby(anna);
        QVERIFY2(BadNet::cut(), qPrintable(BadNet::lastError()));
        QElapsedTimer cut;
        cut.start();
        open<textarea>(u"textarea"_s, lobbyRow(bruno))->envoimess(u"Tu me reçois ?"_s);
        const QString offer = u"Votre message à Basile n'a pas pu être envoyé. Voulez-vous le "
                              "retrouver pour l'envoyer de nouveau\u00a0?"_s;
        QTRY_VERIFY_WITH_TIMEOUT(alerts().contains(offer), 20000);
        const qint64 told = cut.elapsed();
        qInfo().noquote() << u"figures: long cut | live message offered again after %1 ms; "
                             "notices: %2"_s.arg(told)
                                 .arg(alerts().join(u" / "_s));
        QCOMPARE(alerts(), QStringList { offer }); // its confirmation went
        QTest::qWait(int(std::max<qint64>(0, 20000 - cut.elapsed())));
        QVERIFY2(BadNet::restore(), qPrintable(BadNet::lastError()));

        // "Oui": the text is back in its screen, and sent again it arrives once.
        AlertHost::instance().alerts().first()->pressYes();
        QCOMPARE(ScreenStack::instance().currentKind(), u"textarea"_s);
        auto *again = adopt<textarea>();
        QCOMPARE(again->brouillon(), u"Tu me reçois ?"_s);
        again->envoimess(again->brouillon());
        QVERIFY(QTest::qWaitFor(
            [&] { return infos(messages(bruno)) == QStringList { u"message de Amelie"_s }; },
            Wait));
        QTest::qWait(2000); // a late copy would be stored by now
        QCOMPARE(infos(messages(bruno)), QStringList { u"message de Amelie"_s });
        qInfo().noquote() << u"figures: long cut | sent again after the link: delivered once"_s;
        // At the deadline (a coarse timer, which may fire a little early), not before.
        QVERIFY(told >= RequestDeadlineMs * 9 / 10);
    }

    // The phone's address changes: the session goes on with its token.
    void addressChange()
    {
        QVERIFY2(BadNet::shape(300, 100, 0), qPrintable(BadNet::lastError()));
        const Member anna = join(u"Agathe"_s);
        QVERIFY2(!anna.record.isEmpty(), "registration failed");
        const QByteArray token = anna.net->token();
        lobby(anna);
        QTest::qWait(1500);
        QVERIFY2(BadNet::moveAddress(), qPrintable(BadNet::lastError()));
        const qint64 back = recovery(anna, u"move"_s, 30000);
        qInfo().noquote() << u"figures: move | lobby answered again %1 ms after the move"_s.arg(
            back);
        QVERIFY2(back >= 0 && back <= 3000, qPrintable(u"%1 ms"_s.arg(back)));
        QCOMPARE(anna.net->token(), token);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        QCOMPARE(alerts(), QStringList {}); // no notice, the session not ended
        checkPolls(anna, u"moved"_s, 6000);
    }
};

QTEST_MAIN(TestBadNetwork)
#include "tst_badnet.moc"
