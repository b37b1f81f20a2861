// Two members, each with a transport of his own, and a third as a control, on the real
// reference server: a block placed from the profile screen holds for live messages and the
// lobby. Each step runs as one member by installing that member's transport.
#include "IR/listemessage.h"
#include "app/ops/safety.h"
#include "app/ops/shell.h"
#include "app/screenstack.h"
#include "cast.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/contact.h"
#include "views/login.h"
#include "views/messagedirectlive.h"
#include "views/textarea.h"
#include "views/voirprofil.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSafetyLive : public QObject, Cast {
    Q_OBJECT

    /// The pseudonyms in the member's lobby, once loaded.
    QStringList lobby(const Member &member)
    {
        as(member);
        auto *screen = open<login>(u"login"_s);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(screen->listeconnectes()->isLoaded(), Wait); }();
        QStringList out;
        for (const Record &row : screen->listeconnectes()->rows())
            out << row.value(u"pseudo"_s).toString();
        out.sort();
        return out;
    }
    /// Writes a live message from the lobby's contact card, as far as the text screen.
    textarea *compose(const Member &from, const Member &to)
    {
        as(from);
        open<contact>(u"contact"_s, lobbyRow(to))->infoconnecte();
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"textarea"_s, Wait);
        }();
        return ScreenStack::instance().currentKind() == u"textarea"_s ? adopt<textarea>() : nullptr;
    }

private Q_SLOTS:
    void init() { QVERIFY2(server().isRunning(), qPrintable(server().error())); }
    void cleanup() { reset(); }

    void blockFromTheProfileHoldsForLiveMessagesAndTheLobby()
    {
        const Member alix = join(u"Alix"_s), basile = join(u"Basile"_s), chloe = join(u"Chloe"_s);
        QVERIFY(!alix.net->token().isEmpty() && !basile.net->token().isEmpty());
        QCOMPARE(lobby(alix), (QStringList { u"Basile"_s, u"Chloe"_s }));

        // Basile is writing to Alix when she blocks him from his profile.
        QVERIFY(compose(basile, alix));
        as(alix);
        open<login>(u"login"_s);
        auto *profile = open<voirprofil>(u"voirprofil"_s, lobbyRow(basile));
        profile->bloquer();
        QCOMPARE(AlertHost::instance().alerts().size(), 1);
        AlertHost::instance().alerts().constFirst()->pressYes();
        QCOMPARE(lastAlert(), u"Basile est bloqué."_s);
        QTRY_VERIFY_WITH_TIMEOUT(call(alix, ops::bloques().request).contains("\"Basile\""), Wait);
        // His profile, opened again, no longer sends him a crush.
        sessionpseudo::instance().setPhotomembrea(u"3"_s);
        profile = open<voirprofil>(u"voirprofil"_s, lobbyRow(basile));
        QVERIFY(QSignalSpy(profile, &voirprofil::profilChanged).wait(Wait));
        profile->coupdecoeurs();
        QCOMPARE(lastAlert(), u"Vous avez bloqué ce membre. Débloquez-le d'abord."_s);
        sessionpseudo::instance().setPhotomembrea(QString());

        // His message, from the text screen he had reached, is answered as sent; the contact
        // card now says his last message is unread. A control message from Chloe arrives.
        as(basile);
        open<textarea>(u"textarea"_s, lobbyRow(alix))->envoimess(u"Tu es là ?"_s);
        QCOMPARE(lastAlert(), u"Votre message a bien ete envoyé"_s);
        open<contact>(u"contact"_s, lobbyRow(alix))->infoconnecte();
        QTRY_COMPARE_WITH_TIMEOUT(
            lastAlert(), u"Votre correspondant n'a pas encore lu votre dernier message"_s, Wait);
        textarea *control = compose(chloe, alix);
        QVERIFY(control);
        control->envoimess(u"Coucou"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            infos(messages(alix)), QStringList { u"message de Chloe"_s }, Wait);
        // Basile's does not come later either: settle both writes, then look again.
        QTest::qWait(500);
        QCOMPARE(infos(messages(alix)), QStringList { u"message de Chloe"_s });

        // Basile leaves Alix's lobby, and she his; the block is all that changed.
        QCOMPARE(lobby(alix), QStringList { u"Chloe"_s });
        QCOMPARE(lobby(basile), QStringList { u"Chloe"_s });
        QCOMPARE(lobby(chloe), (QStringList { u"Alix"_s, u"Basile"_s }));
    }

    // Her token revoked elsewhere, the screen she is on takes her back to the sign-in.
    void revokedSessionEndsOnTheServersWord()
    {
        const Member dana = join(u"Dana"_s), eli = join(u"Eli"_s);
        as(dana);
        open<login>(u"login"_s);
        open<contact>(u"contact"_s, lobbyRow(eli));
        QVERIFY(!call(dana, ops::coupure()).isEmpty()); // her other window signs out
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"pagelogin"_s, Wait);
        QCOMPARE(lastAlert(), u"Votre session a pris fin. Veuillez vous reconnecter."_s);
        QVERIFY(dana.net->token().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSafetyLive)
#include "tst_safety_live.moc"
