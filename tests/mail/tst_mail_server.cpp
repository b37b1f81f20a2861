// Two members on the real reference server: a mail written from a members-list row, the
// menu's count, reading, answering, deleting, the "un" answer while a mail is unread, and a
// mail that could not leave, offered back and sent again. The clients share this process;
// each step runs as one member by installing that member's transport.
#include "app/mailpost.h"
#include "app/ops/mail.h"
#include "app/ops/members.h"
#include "app/ops/wire.h"
#include "app/pendingwrites.h"
#include "app/screenstack.h"
#include "app/xmlresult.h"
#include "cast.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/boiteauxlettres.h"
#include "views/contactbalinscrits.h"
#include "views/liremessagebal.h"
#include "views/menu.h"
#include "views/repondrebal.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMailServer : public QObject, Cast {
    Q_OBJECT

    /// The row of that member in the members list, as the list hands it to the mail form.
    Record memberRow(const Member &from, const QString &pseudo)
    {
        const XmlResult xml = XmlResult::parse(call(from, ops::inscrits(1, {}).request));
        for (const XmlResult::Element *row : xml.findAll(u"profil"_s)) {
            Record record = XmlResult::toRecord(*row);
            if (record.value(wire::pseudo) == pseudo)
                return record;
        }
        return {};
    }
    QString mailState(const Member &from, const QString &to)
    {
        return results::jsonObject(call(from, ops::nbremessagesInscrits(to).request))
            .value(u"message"_s)
            .toString();
    }
    /// The member's menu count, once loaded.
    QString menuCount(const Member &member)
    {
        as(member);
        auto *screen = open<menu>(u"menu"_s);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!screen->isMessLoading(), Wait); }();
        return screen->mess();
    }
    /// The member's mailbox, once loaded.
    boiteauxlettres *mailbox(const Member &member)
    {
        as(member);
        auto *screen = adopt<boiteauxlettres>();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(screen->isVide() || !screen->blocs().isEmpty(), Wait); }();
        return screen;
    }
    static QVariantMap button(boiteauxlettres *box, int row, const QString &name)
    {
        return box->blocs().value(row).toMap().value(name).toMap();
    }
    static QStringList alerts()
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }

private Q_SLOTS:
    void init() { QVERIFY2(server().isRunning(), qPrintable(server().error())); }
    void cleanup() { reset(); }

    void writeReadAnswerDelete()
    {
        const Member anna = join(u"Anna"_s), bruno = join(u"Bruno"_s);
        QVERIFY(!anna.pseudo.isEmpty());
        QCOMPARE(menuCount(bruno), u"0"_s);

        // Anna writes to Bruno from his row of the members list.
        as(anna);
        const Record row = memberRow(anna, u"Bruno"_s);
        QCOMPARE(row.value(wire::pseudo).toString(), u"Bruno"_s);
        ScreenStack::instance().open(u"lesinscrits"_s);
        open<contactbalinscrits>(u"contactbalinscrits"_s, row)
            ->envoyer(u"Bonjour Bruno,\nun café <b>samedi</b> ?"_s);
        QCOMPARE(alerts(), QStringList { u"Votre message a bien ete envoyé"_s });
        QCOMPARE(ScreenStack::instance().currentKind(), u"lesinscrits"_s);
        QTRY_COMPARE_WITH_TIMEOUT(menuCount(bruno), u"1"_s, Wait);
        // Until Bruno reads it, the members list may not let Anna write again.
        QCOMPARE(mailState(anna, u"Bruno"_s), u"un"_s);

        // Bruno reads it from his mailbox and answers.
        ScreenStack::instance().open(u"boiteauxlettres"_s);
        auto *box = mailbox(bruno);
        QCOMPARE(box->blocs().size(), 1);
        QVERIFY(box->blocs()
                    .first()
                    .toMap()
                    .value(u"legende"_s)
                    .toString()
                    .startsWith(u"Message de Anna\n \nReçu le "_s));
        box->lire(button(box, 0, u"boutonlire"_s));
        auto *reading = adopt<liremessagebal>();
        QTRY_COMPARE_WITH_TIMEOUT(
            reading->message(), u"Bonjour Bruno,\nun café <b>samedi</b> ?"_s, Wait);
        QVERIFY(reading->img().startsWith(u"http://127.0.0.1:"_s));
        QCOMPARE(mailState(anna, u"Bruno"_s), u"zero"_s);
        reading->repondre();
        auto *answer = adopt<repondrebal>();
        closeAlerts();
        answer->envoyer(u"Avec plaisir !"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            alerts(), QStringList { u"Votre message a bien été envoyé à Anna"_s }, Wait);
        QCOMPARE(ScreenStack::instance().currentKind(), u"boiteauxlettres"_s);

        // Anna finds the answer.
        closeAlerts();
        box = mailbox(anna);
        QCOMPARE(box->blocs().size(), 1);
        const QVariantMap fromBruno = button(box, 0, u"boutonlire"_s);
        QCOMPARE(fromBruno.value(wire::pseudo).toString(), u"Bruno"_s);
        QCOMPARE(box->blocs().first().toMap().value(u"boutonprofil"_s).toMap(),
            (QVariantMap {
                { wire::pseudo, u"Bruno"_s }, { wire::indice, row.value(wire::indice) } }));
        box->lire(fromBruno);
        reading = adopt<liremessagebal>();
        QTRY_COMPARE_WITH_TIMEOUT(reading->message(), u"Avec plaisir !"_s, Wait);

        // Bruno deletes Anna's mail: the mailbox opened after it no longer lists it.
        box = mailbox(bruno);
        QCOMPARE(box->blocs().size(), 1);
        box->supprimer(button(box, 0, u"boutonsupprimer"_s));
        QCOMPARE(ScreenStack::instance().currentKind(), u"boiteauxlettres"_s);
        box = mailbox(bruno);
        QVERIFY(box->isVide());
        QCOMPARE(menuCount(bruno), u"0"_s);

        // A new mail, and before Bruno reads it Anna's next one is refused with "un".
        as(anna);
        open<contactbalinscrits>(u"contactbalinscrits"_s, row)->envoyer(u"Et dimanche ?"_s);
        QTRY_COMPARE_WITH_TIMEOUT(mailState(anna, u"Bruno"_s), u"un"_s, Wait);
    }

    void mailThatCouldNotLeaveIsOfferedBack()
    {
        const Member carla = join(u"Carla"_s), david = join(u"David"_s);
        const Record row = memberRow(carla, u"David"_s);
        // Carla's connection is down: her mail does not reach the server.
        Member offline { carla.pseudo,
            std::make_shared<HttpTransport>(QUrl(u"http://127.0.0.1:9/api/"_s)) };
        as(offline);
        ScreenStack::instance().open(u"lesinscrits"_s);
        const QString text = QString(u"Une longue lettre. "_s).repeated(400);
        open<contactbalinscrits>(u"contactbalinscrits"_s, row)->envoyer(text);
        QCOMPARE(alerts(), QStringList { u"Votre message a bien ete envoyé"_s });
        // The question takes the confirmation's place.
        QTRY_COMPARE_WITH_TIMEOUT(alerts(),
            QStringList { u"Votre message à David n'a pas pu être envoyé. Voulez-vous le "
                          "retrouver pour l'envoyer de nouveau\u00a0?"_s },
            Wait);
        // Back online, she takes it back and sends it as it was.
        as(carla);
        AlertHost::instance().alerts().last()->pressYes();
        auto *again = adopt<contactbalinscrits>();
        QCOMPARE(again->brouillon(), text);
        again->envoyer(again->brouillon());
        QTRY_COMPARE_WITH_TIMEOUT(menuCount(david), u"1"_s, Wait);
        ScreenStack::instance().open(u"boiteauxlettres"_s);
        auto *box = mailbox(david);
        box->lire(button(box, 0, u"boutonlire"_s));
        auto *reading = adopt<liremessagebal>();
        QTRY_COMPARE_WITH_TIMEOUT(reading->message(), text, Wait);
    }

    void resendAfterALostAnswerIsStoredOnce()
    {
        const Member emma = join(u"Emma"_s), felix = join(u"Felix"_s);
        const Record row = memberRow(emma, u"Felix"_s);
        const QString text = u"Une seule fois"_s;
        // The first send reached the server, but its answer was lost on the way back.
        const QByteArray key = ops::newMailKey();
        std::unique_ptr<Reply> first(emma.net->send(ops::envoimessage(u"Felix"_s, text, key)));
        QSignalSpy answered(first.get(), &Reply::finished);
        QVERIFY(answered.wait(Wait));
        // Offered back, the member sends it unchanged from the compose screen.
        as(emma);
        ScreenStack::instance().open(u"lesinscrits"_s);
        open<contactbalinscrits>(u"contactbalinscrits"_s,
            MailPost::reopened({ u"contactbalinscrits"_s, row, u"Felix"_s, text }, key))
            ->envoyer(text);
        QTRY_VERIFY_WITH_TIMEOUT(PendingWrites::instance().pending() == 0, Wait);
        QCOMPARE(menuCount(felix), u"1"_s);
        // Edited, it is a new mail.
        as(emma);
        open<contactbalinscrits>(u"contactbalinscrits"_s,
            MailPost::reopened({ u"contactbalinscrits"_s, row, u"Felix"_s, text }, key))
            ->envoyer(text + u" ?"_s);
        QTRY_VERIFY_WITH_TIMEOUT(PendingWrites::instance().pending() == 0, Wait);
        QCOMPARE(menuCount(felix), u"2"_s);
    }
};

QTEST_GUILESS_MAIN(TestMailServer)
#include "tst_mail_server.moc"
