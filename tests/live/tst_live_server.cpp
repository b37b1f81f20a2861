// Two members (and three more to ask) on the real reference server: live messages written,
// read, answered and ignored, and the whole life of a duo request. The clients share this
// process; each step runs as one member by installing that member's transport.
#include "IR/listemessage.h"
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/screenstack.h"
#include "app/xmlresult.h"
#include "cast.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/contact.h"
#include "views/liremesmessdirect.h"
#include "views/login.h"
#include "views/messagedirectlive.h"
#include "views/plusdetroisdemandesduo.h"
#include "views/textarea.h"
#include "views/textarearepondremessagedirectlive.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLiveServer : public QObject, Cast {
    Q_OBJECT

    /// Presses a button of the first row of that author, as the row renderer and the list do.
    static bool press(
        messagedirectlive *list, const QString &auteur, bool primary, const QString &expectedLabel)
    {
        for (const Record &row : list->listeconnectes()->rows()) {
            if (row.value(u"auteur"_s) != auteur)
                continue;
            listemessage renderer;
            renderer.setRow(row);
            if ((primary ? renderer.lireouaccepter() : renderer.refuserouignorer())
                != expectedLabel)
                continue;
            const QVariantMap event = renderer.press(primary);
            list->onListEvent(event.value(u"type"_s).toString(), event.value(u"data"_s).toMap());
            return true;
        }
        return false;
    }
    /// Asks for a duo from the contact screen, up to the second decision's outcome.
    void askDuo(const Member &from, const Member &to, const QString &opens)
    {
        as(from);
        auto *screen = open<contact>(u"contact"_s, lobbyRow(to));
        screen->duodemande();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), opens, Wait);
    }

private Q_SLOTS:
    void init() { QVERIFY2(server().isRunning(), qPrintable(server().error())); }
    void cleanup() { reset(); }

    void liveMessagesWrittenReadAnsweredIgnored()
    {
        const Member anna = join(u"Anna"_s), bruno = join(u"Bruno"_s);
        QVERIFY(!anna.pseudo.isEmpty());

        // Anna writes to Bruno.
        as(anna);
        auto *card = open<contact>(u"contact"_s, lobbyRow(bruno));
        card->infoconnecte();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"textarea"_s, Wait);
        adopt<textarea>()->envoimess(u"Bonjour Bruno\nça va ?"_s);
        QCOMPARE(lastAlert(), u"Votre message a bien ete envoyé"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        // Until Bruno has listed it, Anna cannot write again.
        QTRY_VERIFY_WITH_TIMEOUT(
            results::looseEquals(
                results::jsonObject(call(anna, ops::lecontacterlive(u"Bruno"_s).request))
                    .value(u"lu"_s),
                1),
            Wait);
        open<contact>(u"contact"_s, lobbyRow(bruno))->infoconnecte();
        QTRY_COMPARE_WITH_TIMEOUT(
            lastAlert(), u"Votre correspondant n'a pas encore lu votre dernier message"_s, Wait);

        // Bruno reads it and answers.
        auto *list = messages(bruno);
        QCOMPARE(infos(list), QStringList { u"message de Anna"_s });
        QVERIFY(press(list, u"Anna"_s, true, u"Lire"_s));
        QCOMPARE(ScreenStack::instance().currentKind(), u"liremesmessdirect"_s);
        auto *reading = adopt<liremesmessdirect>();
        QCOMPARE(reading->message(), u"Bonjour Bruno\nça va ?"_s);
        reading->repondreaumessage();
        adopt<textarearepondremessagedirectlive>()->envoyermessage(u"Oui, et toi ?"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"messagedirectlive"_s);

        // Anna finds the answer with the quoted message, and ignores it.
        list = messages(anna);
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(anna)), QStringList { u"message de Bruno"_s }, Wait);
        list = messages(anna);
        QCOMPARE(list->listeconnectes()->rows().first().value(u"message"_s).toString(),
            u"Oui, et toi ?<br>Message precedent de Anna:Bonjour Bruno<br>ça va ?<br>"_s);
        QVERIFY(press(list, u"Bruno"_s, false, u"Ignorer"_s));
        QCOMPARE(ScreenStack::instance().currentKind(), u"messagedirectlive"_s);
        QTRY_COMPARE_WITH_TIMEOUT(infos(messages(anna)), QStringList {}, Wait);

        // Bruno gets the ignored notice and deletes it.
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(bruno)), QStringList { u"Anna a ignoré votre message"_s }, Wait);
        QVERIFY(press(messages(bruno), u"Anna"_s, true, u"Supprimer"_s));
        QTRY_COMPARE_WITH_TIMEOUT(infos(messages(bruno)), QStringList {}, Wait);
    }

    void duoRequestRefusedThenLimitThenAccepted()
    {
        const Member anna = join(u"Annie"_s), bruno = join(u"Benoit"_s);
        const Member carl = join(u"Carl"_s), dora = join(u"Dora"_s), emil = join(u"Emil"_s);

        // Asked, pending in Benoit's list, refused; the notice in Annie's list, cleared.
        askDuo(anna, bruno, u"login"_s);
        QCOMPARE(lastAlert(), u"Votre demande de duo a été envoyé"_s);
        askDuo(anna, bruno, u"login"_s);
        QCOMPARE(lastAlert(),
            u"Vous avez déjà fait une demande de duo à Benoit .Attendez qu'il l'accepte.S'il la "
            "refuse vous en serez informé"_s);
        QCOMPARE(infos(messages(bruno)), QStringList { u"Demande de duo deAnnie"_s });
        QVERIFY(press(messages(bruno), u"Annie"_s, false, u"Refuser"_s));
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(anna)), QStringList { u"Benoit a refuse votre demande de duo"_s }, Wait);
        QVERIFY(press(messages(anna), u"Benoit"_s, true, u"Effacer"_s));
        QTRY_COMPARE_WITH_TIMEOUT(infos(messages(anna)), QStringList {}, Wait);
        QCOMPARE(infos(messages(bruno)), QStringList {});

        // Three pending, then a fourth: the limit screen; abandoning Carl places Emil's.
        askDuo(anna, bruno, u"login"_s);
        askDuo(anna, carl, u"login"_s);
        askDuo(anna, dora, u"login"_s);
        askDuo(anna, emil, u"plusdetroisdemandesduo"_s);
        auto *limit = adopt<plusdetroisdemandesduo>();
        QTRY_VERIFY_WITH_TIMEOUT(limit->isLoaded(), Wait);
        QCOMPARE(limit->destinataires(), QStringList({ u"Benoit"_s, u"Carl"_s, u"Dora"_s }));
        limit->abandonnezduo2();
        QCOMPARE(lastAlert(),
            u"Votre demande de duo à Emil  a bien été Envoyé et votre demande de duo à Carl a "
            "été abandonnée"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(emil)), QStringList { u"Demande de duo deAnnie"_s }, Wait);
        QCOMPARE(infos(messages(carl)), QStringList {});
        as(anna);
        const XmlResult pending = XmlResult::parse(call(anna, ops::troisdemandes().request));
        QStringList names;
        for (const char *n : { "reponse1", "reponse2", "reponse3" })
            if (const auto *r = pending.find(QString::fromLatin1(n)))
                names << XmlResult::toRecord(*r).value(u"destinataire"_s).toString();
        QCOMPARE(names, QStringList({ u"Benoit"_s, u"Dora"_s, u"Emil"_s }));

        // Benoit accepts: his duo screen opens, and Annie's lobby opens hers.
        QVERIFY(press(messages(bruno), u"Annie"_s, true, u"Accepter"_s));
        QCOMPARE(ScreenStack::instance().currentKind(), u"onmedemandeenduo"_s);
        QCOMPARE(ScreenStack::instance().currentData().value(u"auteur"_s), u"Annie"_s);
        as(anna);
        open<login>(u"login"_s);
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"duoarea"_s, Wait);
        QCOMPARE(ScreenStack::instance().currentData().value(u"destinataire"_s), u"Benoit"_s);
    }
};

// The application object made here runs the event loop that the network replies and the waits
// depend on.
QTEST_GUILESS_MAIN(TestLiveServer)
#include "tst_live_server.moc"
