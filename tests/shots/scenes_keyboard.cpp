// Pictures of each form on a phone (360 × 720) with the on-screen keyboard up over its lower
// half and the focused entry kept in sight above it. The tool runs these scenes with the
// virtual keyboard as its input method (main.cpp); the keyboard is drawn in the window.
#include "app/screens.h"
#include "app/screenstack.h"
#include "scene.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize Phone { 360, 720 };

QQuickItem *entryNamed(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        if (face && face->text(QAccessible::Name) == name)
            return item;
    }
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = entryNamed(child, name))
            return found;
    return nullptr;
}

// The keyboard in the window, then the focus on that entry, as a tap on it would give.
void keyboardOn(const QString &name)
{
    auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::topLevelWindows().value(0));
    if (!window)
        return;
    QQmlComponent panel(qmlEngine(window));
    panel.setData("import QtQuick\nimport QtQuick.VirtualKeyboard\n"
                  "import QtQuick.VirtualKeyboard.Settings\n"
                  "InputPanel { z: 1000; width: parent.width;"
                  " y: active ? parent.height - height : parent.height;"
                  " Component.onCompleted: VirtualKeyboardSettings.locale = 'fr_FR' }",
        {});
    if (auto *item = qobject_cast<QQuickItem *>(panel.beginCreate(qmlContext(window)))) {
        item->setParentItem(window->contentItem());
        item->setParent(window);
        panel.completeCreate();
    }
    if (QQuickItem *entry = entryNamed(window->contentItem(), name)) {
        window->requestActivate();
        entry->forceActiveFocus(Qt::MouseFocusReason);
        // Once the input method has followed the focus.
        QTimer::singleShot(300, [] { QGuiApplication::inputMethod()->show(); });
    }
}

// Signs in through the registration form, then opens that form and puts the keyboard on it.
std::function<void(SceneContext &)> form(QLatin1StringView kind, const QString &entry)
{
    return [kind, entry](SceneContext &) {
        registerThroughTheForm(u"Sophie"_s, u"1991"_s);
        QTimer::singleShot(1200, [kind, entry] {
            ScreenStack::instance().open(kind, { { u"pseudo"_s, u"Julien"_s } });
            QTimer::singleShot(600, [entry] { keyboardOn(entry); });
        });
    };
}

} // namespace

VELUNOR_SCENE({ u"clavier-inscription"_s, u"registration, the keyboard on the town"_s, {}, 2000,
    [](SceneContext &) { QTimer::singleShot(600, [] { keyboardOn(u"Ville"_s); }); }, Phone });

VELUNOR_SCENE({ u"clavier-connexion"_s, u"sign-in, the keyboard on the password"_s, {}, 2000,
    [](SceneContext &) {
        QMetaObject::invokeMethod(ScreenStack::instance().current(), "pagedelog");
        QTimer::singleShot(600, [] { keyboardOn(u"Mot de passe"_s); });
    },
    Phone });

VELUNOR_SCENE({ u"clavier-profil"_s, u"the profile editor, the keyboard on the telephone"_s,
    { u"--pwhash"_s, u"min"_s }, 4000, form(screens::modificationprofil, u"Téléphone"_s), Phone });

VELUNOR_SCENE({ u"clavier-compte"_s,
    u"the account screen, the keyboard on the deletion's password"_s, { u"--pwhash"_s, u"min"_s },
    4000, form(screens::compte, u"Mot de passe, pour confirmer la suppression"_s), Phone });

VELUNOR_SCENE({ u"clavier-message-direct"_s, u"a live message, the keyboard on its text"_s,
    { u"--pwhash"_s, u"min"_s }, 4000, form(screens::textarea, u"Votre message"_s), Phone });

VELUNOR_SCENE({ u"clavier-mail"_s, u"a mail, the keyboard on its text"_s,
    { u"--pwhash"_s, u"min"_s }, 4000, form(screens::contactbal, u"Votre message"_s), Phone });

VELUNOR_SCENE({ u"clavier-recherche"_s, u"the search, the keyboard on the pseudonym"_s,
    { u"--pwhash"_s, u"min"_s }, 4000, form(screens::recherche, u"Pseudo recherché"_s), Phone });
