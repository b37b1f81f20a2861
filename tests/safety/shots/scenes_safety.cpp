// Pictures of the safety controls: a profile's "Bloquer" and "Signaler", the report's reasons,
// and the account screen's blocked members. Sophie registers through the form against a
// server with its demo members; Julien and Margaux are members of the scene's own.
#include "app/environment.h"
#include "app/ops/safety.h"
#include "app/ops/shell.h"
#include "app/screenstack.h"
#include "scene.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QStringList demoServer { u"--demo"_s, u"--pwhash"_s, u"min"_s, u"--quiet"_s };

void registerSophie()
{
    registerThroughTheForm(u"Sophie"_s);
}

/// Sophie opens Julien's profile from the lobby; then what follows.
void openJulien(SceneContext &context, const std::function<void()> &then = {})
{
    // Julien is registered first, so that his account exists by the time Sophie asks for his
    // profile.
    context.registerMember(u"Julien"_s);
    registerSophie();
    // The wait leaves time for the sign-up to finish, since nothing here signals its end. The
    // callback is captured by copy because this function returns long before the timer fires.
    QTimer::singleShot(1200, [then] {
        ScreenStack::instance().open(u"voirprofil"_s, { { u"pseudo"_s, u"Julien"_s } });
        // A scene that gives no callback leaves an empty function, and calling one would throw. A
        // given callback runs about 2100 ms after the start: 1200 for the sign-up, then 900 for
        // the profile to load.
        if (then)
            QTimer::singleShot(900, then);
    });
}

} // namespace

VELUNOR_SCENE({ u"securite-profil"_s, u"a member's profile with Bloquer and Signaler"_s, demoServer,
    3000, [](SceneContext &context) { openJulien(context); } });

VELUNOR_SCENE({ u"securite-signalement"_s, u"the report's reasons, one chosen, with a text"_s,
    demoServer, 3800, [](SceneContext &context) {
        openJulien(context, [] {
            // An item that is not found skips its step, so the scene goes on without it.
            if (QQuickItem *actions = viewItem(u"securite"_s))
                QMetaObject::invokeMethod(actions, "ouvrirSignalement");
            // The reasons are looked up only after the form has had time to open, about 2500 ms
            // after the start.
            QTimer::singleShot(400, [] {
                if (QQuickItem *reason = viewItem(u"motif0"_s))
                    QMetaObject::invokeMethod(reason, "clicked");
                if (QQuickItem *text = viewItem(u"texte"_s))
                    text->setProperty("text", u"Il m'écrit tous les jours malgré mes refus."_s);
            });
        });
    } });

VELUNOR_SCENE({ u"securite-coupdecoeur-bloque"_s,
    u"a crush to a member one blocks: unblock first"_s, demoServer, 3500,
    [](SceneContext &context) {
        openJulien(context, [context] {
            // The block is sent directly with Sophie's token, not through the profile's button, so
            // the profile is opened again to read the new state.
            context.call(ops::bloquer(u"Julien"_s), Environment::instance().transport().token());
            ScreenStack::instance().open(u"voirprofil"_s, { { u"pseudo"_s, u"Julien"_s } });
            QTimer::singleShot(600, [] {
                QMetaObject::invokeMethod(ScreenStack::instance().current(), "coupdecoeurs");
            });
        });
    } });

VELUNOR_SCENE({ u"securite-session-finie"_s,
    u"a session revoked elsewhere: back to the sign-in with a notice"_s, demoServer, 5500,
    [](SceneContext &context) {
        registerSophie();
        // The context is copied because the timer fires after the scene's function has returned.
        QTimer::singleShot(1200, [context] {
            ScreenStack::instance().open(u"menu"_s);
            // Her other window signs out: the menu's next heartbeat is refused.
            context.call(ops::coupure(), Environment::instance().transport().token());
        });
    } });

VELUNOR_SCENE({ u"securite-bloques"_s, u"the account screen with two blocked members"_s, demoServer,
    3500, [](SceneContext &context) {
        context.registerMember(u"Julien"_s);
        context.registerMember(u"MargauxDelacroix1990"_s, u"2"_s);
        registerSophie();
        QTimer::singleShot(1200, [context] {
            // The token is read inside the timer, once the sign-up has had time to give Sophie
            // one.
            const QByteArray token = Environment::instance().transport().token();
            for (const QString &pseudo : { u"Julien"_s, u"MargauxDelacroix1990"_s })
                context.call(ops::bloquer(pseudo), token);
            ScreenStack::instance().open(u"menu"_s);
            // The account screen opens after both blocks are sent, so that the list it reads can
            // hold the two members.
            QTimer::singleShot(300, [] { ScreenStack::instance().open(u"compte"_s); });
        });
    } });
