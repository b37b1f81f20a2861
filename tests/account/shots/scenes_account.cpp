// Pictures of the account's care and the forgotten password. Sophie registers through the form
// against a server with its demo members, blocks Paul, and opens her account from the menu.
#include "app/screenstack.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "scene.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QStringList demoServer { u"--demo"_s, u"--pwhash"_s, u"min"_s, u"--quiet"_s };

// Looked up afresh at each call, because the steps below move from screen to screen: a pointer
// kept from an earlier step would still name the screen that was left.
QObject *screen()
{
    return ScreenStack::instance().current();
}

void registerSophie()
{
    registerThroughTheForm(u"Sophie"_s);
}

/// Sophie's account screen, with Paul blocked; then what follows.
void openAccount(const std::function<void()> &then = {})
{
    registerSophie();
    // The waits add up: Paul's profile opens at 1200 ms, the block comes at 1800, the account
    // screen at 2100, and then runs at 2800. Each step acts on the screen the one before it
    // opened, so shortening a wait can make it reach the wrong screen.
    QTimer::singleShot(1200, [then] {
        ScreenStack::instance().open(u"voirprofil"_s, { { u"pseudo"_s, u"Paul"_s } });
        QTimer::singleShot(600, [then] {
            QMetaObject::invokeMethod(screen(), "bloquer");
            // The block is asked about first, and constFirst needs that question to be open
            // already. The loop after it closes what is still showing, so that no alert covers the
            // account screen.
            AlertHost::instance().alerts().constFirst()->pressYes();
            for (Alert *a : AlertHost::instance().alerts())
                a->titleWindowClosed();
            ScreenStack::instance().open(u"menu"_s);
            QTimer::singleShot(300, [then] {
                // An empty then must not reach the timer, as calling an empty std::function
                // throws.
                QMetaObject::invokeMethod(screen(), "moncomptes");
                if (then)
                    QTimer::singleShot(700, then);
            });
        });
    });
}

} // namespace

VELUNOR_SCENE({ u"compte-entretien"_s,
    u"the account screen whole: password, devices, data, deletion, a blocked member"_s, demoServer,
    4000, [](SceneContext &) { openAccount(); }, { 480, 1180 } });

VELUNOR_SCENE({ u"compte-mot-de-passe-refuse"_s,
    u"a password change with a wrong current password"_s, demoServer, 4500, [](SceneContext &) {
        openAccount([] {
            // The new password is well formed and typed the same twice, so the screen's own checks
            // let it through and the refusal pictured is the server's.
            screen()->setProperty("ancien", u"mauvais1"_s);
            screen()->setProperty("nouveau", u"Neuf22"_s);
            screen()->setProperty("confirmation", u"Neuf22"_s);
            QMetaObject::invokeMethod(screen(), "changermotdepasse");
        });
    } });

VELUNOR_SCENE({ u"compte-suppression-question"_s, u"the question before the account is deleted"_s,
    demoServer, 4000, [](SceneContext &) {
        openAccount([] {
            // The password has to be filled in first: with an empty entry the screen asks for it
            // and never reaches the question. Nobody answers here, so the account stays.
            screen()->setProperty("passeSuppression", u"secret1"_s);
            QMetaObject::invokeMethod(screen(), "supprimercompte");
        });
    } });

VELUNOR_SCENE({ u"compte-supprime"_s, u"back on sign-in once the account is deleted"_s, demoServer,
    4800, [](SceneContext &) {
        openAccount([] {
            screen()->setProperty("passeSuppression", u"secret1"_s);
            QMetaObject::invokeMethod(screen(), "supprimercompte");
            // Can be pressed in the same step, since the question is already open when
            // supprimercompte returns.
            AlertHost::instance().alerts().constLast()->pressYes();
        });
    } });

VELUNOR_SCENE({ u"motdepasseoublie"_s, u"the forgotten password's first step, from sign-in"_s,
    demoServer, 2000, [](SceneContext &) {
        QMetaObject::invokeMethod(screen(), "pagedelog");
        QTimer::singleShot(400, [] {
            screen()->setProperty("pseudo", u"Lucie"_s);
            QMetaObject::invokeMethod(screen(), "motdepasseoublie");
        });
    } });

VELUNOR_SCENE({ u"nouveaumotdepasse-code-refuse"_s,
    u"the forgotten password's second step with a wrong code"_s, demoServer, 3000,
    [](SceneContext &) {
        QMetaObject::invokeMethod(screen(), "pagedelog");
        QTimer::singleShot(400, [] {
            screen()->setProperty("pseudo", u"Lucie"_s);
            QMetaObject::invokeMethod(screen(), "motdepasseoublie");
            // Between the two calls the current screen changes from sign-in to the one that sends
            // the code, and 900 ms after envoyer it has to be the one that takes it.
            QTimer::singleShot(300, [] {
                QMetaObject::invokeMethod(screen(), "envoyer");
                QTimer::singleShot(900, [] {
                    screen()->setProperty("code", u"123456"_s);
                    screen()->setProperty("nouveau", u"Neuf22"_s);
                    screen()->setProperty("confirmation", u"Neuf22"_s);
                    QMetaObject::invokeMethod(screen(), "valider");
                });
            });
        });
    } });
