// Pictures of the live message list with its four kinds of rows, and of the duo limit screen.
#include "app/environment.h"
#include "app/mailpost.h"
#include "app/ops/live.h"
#include "app/screenstack.h"
#include "scene.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

namespace {

// The client becomes Lucie, as a sign-in would make it.
void askDuo(SceneContext &context, const QByteArray &from, const QString &to)
{
    // Sent with the token of the member who asks, so the client's own session plays no part; the
    // member asked is given by pseudonym.
    context.call(ops::demandeduolive(to), from);
}

} // namespace

VELUNOR_SCENE({ u"messages-direct"_s, u"the live message list with its four kinds of rows"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2000, [](SceneContext &context) {
        const QByteArray lucie = context.registerMember(u"Lucie"_s, u"2"_s);
        const QByteArray paul = context.registerMember(u"Paul"_s, u"1"_s);
        const QByteArray lea = context.registerMember(u"Lea"_s, u"2"_s);
        const QByteArray max = context.registerMember(u"Maxime"_s, u"1"_s);
        const QByteArray zoe = context.registerMember(u"Zoe"_s, u"2"_s);
        // First row: a request that Lucie receives.
        askDuo(context, paul, u"Lucie"_s);
        // Lucie's message to Lea, ignored by Lea: the notice comes back to Lucie.
        context.call(ops::areacontacter(u"Lea"_s, u"Coucou Lea"_s), lucie);
        const QByteArray leaList = context.call(ops::messages(), lea);
        // The tag is 8 characters long, so this is where its value starts. In
        // "<indice>42</indice>" at offset 0, the value starts at 8 and the next '<' is at 10,
        // which gives the two characters "42".
        const qsizetype at = leaList.indexOf("<indice>") + 8;
        context.call(
            ops::ignorermess(QString::fromLatin1(leaList.mid(at, leaList.indexOf('<', at) - at))),
            lea);
        // Here Lucie asks and Maxime refuses, so that she has a refusal to see.
        askDuo(context, lucie, u"Maxime"_s);
        context.call(ops::refusduo(u"Lucie"_s), max);
        context.call(ops::areacontacter(u"Lucie"_s, u"Bonjour Lucie,\ntu vas bien ?"_s), zoe);
        // The client takes Lucie's token only now that the others have acted, and before the
        // screen opens.
        signInAs(u"Lucie"_s, lucie);
        ScreenStack::instance().open(u"messagedirectlive"_s);
    } });

VELUNOR_SCENE({ u"trois-demandes-duo"_s, u"the limit screen of three pending duo requests"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2000, [](SceneContext &context) {
        const QByteArray lucie = context.registerMember(u"Lucie"_s, u"2"_s);
        for (const QString &pseudo : { u"Paul"_s, u"Maxime"_s, u"Hugo"_s, u"Theo"_s }) {
            context.registerMember(pseudo, u"1"_s);
            // Theo is registered but not asked: Paul, Maxime and Hugo make the three pending
            // requests, and Theo is the fourth member, named on the screen.
            if (pseudo != u"Theo"_s)
                askDuo(context, lucie, pseudo);
        }
        signInAs(u"Lucie"_s, lucie);
        // Opened directly with its parameter; the client itself does not try a fourth request.
        ScreenStack::instance().open(u"plusdetroisdemandesduo"_s, { { u"pseudo"_s, u"Theo"_s } });
    } });

VELUNOR_SCENE({ u"contact-direct"_s, u"the live contact screen of a connected member"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 1500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        // Paul only has to exist on the server, so his token is dropped.
        context.registerMember(u"Paul"_s, u"1"_s);
        ScreenStack::instance().open(u"contact"_s,
            { { u"pseudo"_s, u"Paul"_s }, { u"region"_s, u"Bretagne"_s }, { u"genre"_s, u"1"_s },
                { u"photo"_s,
                    context.serviceUrl.resolved(QUrl(u"../photos/defaut.jpg"_s)).toString() } });
    } });

VELUNOR_SCENE({ u"lire-message-direct"_s, u"reading a live message with line breaks"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 1500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        // The record is written by hand and no such message is sent to the server. Its text has
        // the break in both cases, <br> and <BR>. The photo's address climbs one folder from the
        // service's: a base path of /a/b/ would give /a/photos/defaut.jpg.
        ScreenStack::instance().open(u"liremesmessdirect"_s,
            { { u"auteur"_s, u"Zoe"_s },
                { u"message"_s, u"Bonjour Lucie,<br>tu vas bien ?<BR>Zoe"_s },
                { u"photo"_s,
                    context.serviceUrl.resolved(QUrl(u"../photos/defaut.jpg"_s)).toString() },
                { u"indice"_s, u"3"_s } });
    } });

VELUNOR_SCENE({ u"message-direct-rendu"_s,
    u"a live message that could not leave, back in its compose screen after \"Oui\""_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 1500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        context.registerMember(u"Paul"_s, u"1"_s);
        // No sending is attempted here: the returned message is made by hand, and reopened() turns
        // it into the parameters that the compose screen opens with.
        ScreenStack::instance().open(u"textarea"_s,
            MailPost::reopened({ u"textarea"_s, { { u"pseudo"_s, u"Paul"_s } }, u"Paul"_s,
                                   u"Tu es toujours là ?\nJe t'écris du train."_s },
                "cle-de-l-envoi"));
    } });
