/*
 * Takes one new member through a whole visit on a server process: registration on the real screen,
 * exit, a refused and then an accepted sign-in, the lobby and the menu. The test class brings up
 * the server through Cast and loads the main window once for the whole case. A second member acts
 * through direct calls, so that the lobby has someone to list and the menu a message to count. The
 * steps form one chain: later checks rest on the account, the message and the screen left by
 * earlier ones.
 */
#include "app/environment.h"
#include "app/ops/mail.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "app/screenstack.h"
#include "app/velunor.h"
#include "cast.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/inscription.h"
#include "views/login.h"
#include "views/menu.h"
#include "views/pagelogin.h"

#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

namespace {

template <typename S> S *current()
{
    // Null while another kind of screen, or none, is on show, so a QTRY_VERIFY on it polls until
    // the wanted screen has arrived.
    return qobject_cast<S *>(ScreenStack::instance().current());
}

} // namespace

class TestSigninServer : public QObject, Cast {
    Q_OBJECT

public:
    // These replace Cast's default arguments instead of adding to them, which is why --quiet and
    // --pwhash min are repeated next to --demo.
    TestSigninServer()
        : Cast({ u"--demo"_s, u"--pwhash"_s, u"min"_s, u"--quiet"_s })
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server().isRunning(), qPrintable(server().error()));
        as(newcomerClient());
        QVERIFY(showMainWindow());
    }
    void cleanupTestCase() { closeMainWindow(); }

    void registerSignOutSignInLobbyAndMenu()
    {
        // Besides the demo members, Julien is connected and writes to the newcomer.
        ops::NewMember julienForm = newcomer(u"Julien"_s);
        julienForm.passe = u"secret2"_s;
        julienForm.annee = u"1985"_s;
        const Member julien = join(julienForm);
        QVERIFY2(julien.record.contains(wire::token), "Julien could not register");

        // Registration through the real screen.
        ScreenStack::instance().open(u"inscription"_s);
        QTRY_VERIFY(current<inscription>());
        inscription *form = current<inscription>();
        form->setProperty("pseudo", u"Sophie"_s);
        form->setProperty("passe", u"secret1"_s);
        form->setProperty("annee", u"1991"_s);
        form->setProperty("codepostal", u"35000"_s);
        form->setProperty("ville", u"Rennes"_s);
        form->vousetesfemmes();
        form->vousrecherchezhommes();
        form->valider();
        QTRY_VERIFY_WITH_TIMEOUT(current<login>(), 10000);
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        QCOMPARE(sessionpseudo::instance().pseudo(), u"Sophie"_s);
        QVERIFY(!sessionpseudo::instance().indice().isEmpty());

        call(julien, ops::deconnexion());
        // The menu's count of 1 at the end rests on this message.
        QVERIFY(!call(julien, ops::envoimessage(u"Sophie"_s, u"Bonjour"_s, {})).isEmpty());

        // The exit sequence signs her out: coupure revokes the token.
        velunor shell;
        QSignalSpy quit(&shell, &velunor::quitRequested);
        shell.onExitApplication();
        QTRY_COMPARE(ScreenStack::instance().currentKind(), u"inscription"_s);
        // wait() counts a signal emitted after it is called, so quitRequested has to come later
        // than the return to inscription checked above.
        QVERIFY(quit.wait(5000));

        // Sign in again; a wrong password first.
        QVERIFY(QMetaObject::invokeMethod(ScreenStack::instance().current(), "pagedelog"));
        QTRY_VERIFY(current<pagelogin>());
        current<pagelogin>()->setProperty("pseudo", u"Sophie"_s);
        current<pagelogin>()->setProperty("passe", u"mauvais"_s);
        current<pagelogin>()->validation();
        QTRY_COMPARE_WITH_TIMEOUT(current<pagelogin>()->state(), u"vgrouppseudoinvalid"_s, 10000);
        // The refused attempt leaves pagelogin and its pseudo in place, so the password alone is
        // replaced.
        current<pagelogin>()->setProperty("passe", u"secret1"_s);
        current<pagelogin>()->validation();
        QTRY_VERIFY_WITH_TIMEOUT(current<login>(), 10000);

        // The lobby lists the connected demo members and Julien, and counts them.
        call(julien, ops::deconnexion());
        login *lobby = current<login>();
        QTRY_VERIFY_WITH_TIMEOUT(lobby->listeconnectes()->isLoaded(), 10000);
        QStringList pseudos;
        for (const Record &row : lobby->listeconnectes()->rows()) {
            pseudos << row.value(u"pseudo"_s).toString();
            QVERIFY(row.value(u"photo"_s).toString().startsWith(u"http://127.0.0.1:"_s));
            QVERIFY(!row.value(u"region"_s).toString().isEmpty());
        }
        QVERIFY2(pseudos.contains(u"Julien"_s) && pseudos.contains(u"Paul"_s),
            qPrintable(pseudos.join(u' ')));
        QVERIFY(!pseudos.contains(u"Sophie"_s)); // the member herself is not listed
        QCOMPARE(lobby->nbreconnectes(), pseudos.size());
        QTRY_COMPARE_WITH_TIMEOUT(lobby->nombredemesmessages(), u"0"_s, 5000);

        // The menu shows the mailbox count.
        lobby->retourmenu();
        QTRY_VERIFY(current<menu>());
        // The menu is on show before its count has loaded; mess() is read once loading has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!current<menu>()->isMessLoading(), 10000);
        QCOMPARE(current<menu>()->mess(), u"1"_s);
    }
};

QTEST_MAIN(TestSigninServer)
#include "tst_signin_server.moc"
