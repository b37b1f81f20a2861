// Pictures of the mailbox, a mail read, a compose screen with its confirmation and a mail
// that could not leave, against a reference server of their own; the member is Lucie.
#include "app/environment.h"
#include "app/ops/mail.h"
#include "app/screenstack.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "scene.h"
#include "session/sessionpseudo.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Has to stay above the scenes: they copy it during static initialisation, which follows the order
// of definition within a source file.
const QStringList serverArguments { u"--pwhash"_s, u"min"_s, u"--quiet"_s };

// Sends a mail as the holder of the token, without touching the client's session.
void write(
    const SceneContext &context, const QByteArray &from, const QString &to, const QString &text)
{
    context.call(ops::envoimessage(to, text, {}), from);
}

/// Lucie's mailbox with three mails, one of them long; returns Lucie's token.
QByteArray lucieWithMail(const SceneContext &context)
{
    // All three are registered before the first mail, since a mail needs both its sender's token
    // and an existing recipient.
    QByteArray lucie = context.registerMember(u"Lucie"_s, u"2"_s);
    const QByteArray paul = context.registerMember(u"Paul"_s, u"1"_s);
    const QByteArray zoe = context.registerMember(u"Zoe"_s, u"2"_s);
    write(context, paul, u"Lucie"_s, u"Bonjour Lucie,\nun café samedi ?"_s);
    // repeated() applies to the whole first literal, so the greeting and its line break also come
    // twelve times; the ending with its markup is added once.
    write(context, zoe, u"Lucie"_s,
        u"Coucou !\nJ'ai vu ton profil, on aime les mêmes randonnées. "_s.repeated(12)
            + u"\n<b>À bientôt</b> <br/> Zoe"_s);
    write(context, paul, u"Lucie"_s, u"Tu as lu mon message ?"_s);
    return lucie;
}

/// The record that the mailbox's "Lire" button hands on for the latest mail of that sender.
QVariantMap lireRecord(const SceneContext &context, const QByteArray &token, const QString &from)
{
    // An empty or unreadable body gives an empty array, and so the empty record below.
    const QJsonArray rows
        = QJsonDocument::fromJson(context.call(ops::recupmessage(), token)).array();
    // The first row of that sender wins, so getting the latest mail relies on the server listing
    // the newest first. It matters for Paul, who writes twice.
    for (const auto &value : rows) {
        const QJsonObject row = value.toObject();
        if (row.value(u"auteur"_s).toString() == from)
            return { { u"indice"_s, row.value(u"indice"_s).toString() },
                { u"numero"_s, row.value(u"numero"_s).toString() }, { u"pseudo"_s, from },
                { u"mailenvoyeur"_s, QString() },
                { u"genreauteur"_s, row.value(u"genreenvoyeur"_s).toString() } };
    }
    // No mail of that sender: the callers open their screen with an empty record.
    return {};
}

// Calls a method of the screen on top at that moment, found by name at run time. A name that the
// screen lacks makes the call fail without stopping the scene.
void press(const char *method, const QString &text = {})
{
    QObject *screen = ScreenStack::instance().current();
    // Null, the default, means no argument; an empty text that is not null is still passed on.
    if (text.isNull())
        QMetaObject::invokeMethod(screen, method);
    else
        QMetaObject::invokeMethod(screen, method, Q_ARG(QString, text));
}

// Types the text into the compose screen's area, as the member would, and presses send.
void typeAndSend(const QString &text)
{
    // A std::function, so that the lambda can call itself by name. It does not stop at the first
    // match: each item named "area" gets the text.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == u"area"_s)
            item->setProperty("text", text);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            walk(quick->contentItem());
    // The text is passed as well as typed, because envoyer is called here with it as its argument.
    press("envoyer", text);
}

} // namespace

VELUNOR_SCENE({ u"boite-aux-lettres"_s, u"the mailbox with three mails"_s, serverArguments, 2000,
    [](SceneContext &context) {
        // The argument is evaluated first, so the three mails are on the server before the client
        // becomes Lucie.
        signInAs(u"Lucie"_s, lucieWithMail(context));
        ScreenStack::instance().open(u"menu"_s);
        ScreenStack::instance().open(u"boiteauxlettres"_s);
    } });

VELUNOR_SCENE({ u"boite-aux-lettres-vide"_s, u"the mailbox without mail"_s, serverArguments, 1500,
    [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        ScreenStack::instance().open(u"boiteauxlettres"_s);
    } });

VELUNOR_SCENE({ u"lire-message-bal"_s, u"a long mail read, with markup shown as written"_s,
    serverArguments, 2000, [](SceneContext &context) {
        // The token is kept because it serves twice: to sign the client in and to fetch the record
        // below.
        const QByteArray lucie = lucieWithMail(context);
        signInAs(u"Lucie"_s, lucie);
        ScreenStack::instance().open(u"boiteauxlettres"_s);
        // Zoe's mail is the long one that ends with markup.
        ScreenStack::instance().open(u"liremessagebal"_s, lireRecord(context, lucie, u"Zoe"_s));
    } });

VELUNOR_SCENE({ u"repondre-bal-confirme"_s, u"an answer sent, its confirmation over the mailbox"_s,
    serverArguments, 2500, [](SceneContext &context) {
        const QByteArray lucie = lucieWithMail(context);
        signInAs(u"Lucie"_s, lucie);
        ScreenStack::instance().open(u"boiteauxlettres"_s);
        ScreenStack::instance().open(u"liremessagebal"_s, lireRecord(context, lucie, u"Paul"_s));
        // press() looks up the current screen each time, so the second call reaches whatever
        // "repondre" has opened. The steps fall at about 500 and 900 ms, which leaves some 1600 of
        // the 2500 for the confirmation to show.
        QTimer::singleShot(500, [] {
            press("repondre");
            QTimer::singleShot(400, [] { press("envoyer", u"Avec plaisir, samedi 10 h ?"_s); });
        });
    } });

VELUNOR_SCENE({ u"contact-bal-inscrits"_s, u"writing to a member from the members list"_s,
    serverArguments, 1500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        // Registered so that the recipient exists; his token is not needed.
        context.registerMember(u"Hugo"_s, u"1"_s);
        ScreenStack::instance().open(u"contactbalinscrits"_s,
            { { u"pseudo"_s, u"Hugo"_s }, { u"genre"_s, u"1"_s }, { u"region"_s, u"Bretagne"_s } });
    } });

VELUNOR_SCENE({ u"contact-bal-confirme"_s, u"a mail sent from the search, its confirmation"_s,
    serverArguments, 1500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        context.registerMember(u"Hugo"_s, u"1"_s);
        ScreenStack::instance().open(u"menu"_s);
        ScreenStack::instance().open(
            u"contactbal"_s, { { u"pseudo"_s, u"Hugo"_s }, { u"indice"_s, QString() } });
        // Sent at about 500 ms, once the screen has had time to settle; the picture follows about
        // a second later.
        QTimer::singleShot(500, [] { press("envoyer", u"Bonjour Hugo !"_s); });
    } });

VELUNOR_SCENE({ u"contact-bal-echec"_s, u"a mail that the server refused, offered back"_s,
    serverArguments, 2000, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        ScreenStack::instance().open(u"menu"_s);
        // No such member: the server refuses the mail after the confirmation was shown.
        ScreenStack::instance().open(u"contactbal"_s, { { u"pseudo"_s, u"Personne"_s } });
        // About 1500 ms remain for the refusal to come back and the offer to appear before the
        // picture.
        QTimer::singleShot(500, [] { press("envoyer", u"Bonjour ?"_s); });
    } });

VELUNOR_SCENE({ u"contact-bal-repris"_s, u"the refused mail taken back into its compose screen"_s,
    serverArguments, 2500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        ScreenStack::instance().open(u"menu"_s);
        ScreenStack::instance().open(u"contactbal"_s, { { u"pseudo"_s, u"Personne"_s } });
        // The mail leaves at about 500 ms and the offer is answered at about 1500, so the compose
        // screen has a further second to come back before the picture at 2500. A longer delay here
        // needs a longer settle time.
        QTimer::singleShot(500, [] {
            press("envoyer", u"Bonjour,\nje voulais te dire que ton profil m'a plu."_s);
            // The member answers yes to the offer once it is there; nothing else is left open.
            QTimer::singleShot(1000, [] {
                // last() must not be called on an empty list. If no alert has come by then,
                // nothing is pressed and the picture shows the screen as it is.
                const auto alerts = AlertHost::instance().alerts();
                if (!alerts.isEmpty())
                    alerts.last()->pressYes();
            });
        });
    } });

VELUNOR_SCENE({ u"repondre-bal-echec"_s, u"an answer that the server refused, offered again"_s,
    serverArguments, 2000, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        // Opened first, so that the mailbox lies under the answer's screen.
        ScreenStack::instance().open(u"boiteauxlettres"_s);
        // A mail of a member who no longer exists: the server refuses the answer.
        ScreenStack::instance().open(u"repondrebal"_s,
            { { u"indice"_s, u"999"_s }, { u"numero"_s, u"1"_s }, { u"pseudo"_s, u"Personne"_s },
                { u"mailenvoyeur"_s, QString() }, { u"genreauteur"_s, u"1"_s } });
        // Unlike the scenes that only call envoyer, this one also fills the screen's text area, so
        // the text is in the entry as well as in the call.
        QTimer::singleShot(500, [] { typeAndSend(u"Merci pour ton message !"_s); });
    } });
