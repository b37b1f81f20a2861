// Pictures of registration, the lobby and the menu, against a reference server with its demo
// members (some of them kept connected); the newcomer is Sophie.
#include "app/ops/mail.h"
#include "app/screenstack.h"
#include "scene.h"

#include <QTimer>

using namespace Qt::StringLiterals;

// These scenes act on whichever screen the stack holds when a fixed delay runs out, instead of
// waiting for a named one. A delay that is too short would therefore send a call to the previous
// screen. Server calls made for another member go through the context, and the screens themselves
// are driven by name.
VELUNOR_SCENE(
    { u"inscription-controle"_s, u"the registration form with a check's message"_s, { u"--demo"_s },
        1500, [](SceneContext &) { registerThroughTheForm(u"Sophie"_s, u"2015"_s); } });

VELUNOR_SCENE({ u"salon-direct"_s, u"the live lobby with connected members"_s,
    { u"--demo"_s, u"--pwhash"_s, u"min"_s }, 2500,
    [](SceneContext &) { registerThroughTheForm(u"Sophie"_s, u"1991"_s); } });

VELUNOR_SCENE({ u"menu"_s, u"the main menu with the mailbox count"_s,
    { u"--demo"_s, u"--pwhash"_s, u"min"_s }, 3000, [](SceneContext &context) {
        // Julien is registered first so that his token is ready for the timer, which copies it
        // along with the context.
        const QByteArray julien = context.registerMember(u"Julien"_s, u"1"_s);
        registerThroughTheForm(u"Sophie"_s, u"1991"_s);
        // Once the lobby is there, Julien writes twice and the member opens the menu.
        QTimer::singleShot(1200, [context, julien] {
            for (const QString &text : { u"Bonjour"_s, u"Tu es là ?"_s })
                context.call(ops::envoimessage(u"Sophie"_s, text, {}), julien);
            // Called after both mails are sent, so that they are there when the menu asks for its
            // count.
            QMetaObject::invokeMethod(ScreenStack::instance().current(), "retourmenu");
        });
    } });

VELUNOR_SCENE({ u"connexion-refusee"_s, u"the sign-in form after a wrong password"_s,
    { u"--demo"_s }, 2000, [](SceneContext &) {
        QMetaObject::invokeMethod(ScreenStack::instance().current(), "pagedelog");
        QTimer::singleShot(500, [] {
            // Fetched after the delay, because pagedelog was called on the screen before it.
            QObject *form = ScreenStack::instance().current();
            form->setProperty("pseudo", u"Paul"_s);
            form->setProperty("passe", u"mauvais"_s);
            QMetaObject::invokeMethod(form, "validation");
        });
    } });

VELUNOR_SCENE({ u"compte"_s, u"the account screen of a newcomer"_s,
    { u"--demo"_s, u"--pwhash"_s, u"min"_s }, 2500, [](SceneContext &) {
        registerThroughTheForm(u"Sophie"_s, u"1991"_s);
        // The inner delay starts after retourmenu, so "moncomptes" goes out about 1.5 s after the
        // registration call, to the menu and not to the lobby.
        QTimer::singleShot(1200, [] {
            QMetaObject::invokeMethod(ScreenStack::instance().current(), "retourmenu");
            QTimer::singleShot(300,
                [] { QMetaObject::invokeMethod(ScreenStack::instance().current(), "moncomptes"); });
        });
    } });
