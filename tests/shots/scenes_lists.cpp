// Pictures of what the shared controls show: a long message wrapped, a lobby whose answer
// failed, and lobby rows whose photos cannot be loaded.
#include "app/environment.h"
#include "app/screenstack.h"
#include "scene.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

VELUNOR_SCENE({ u"lire-message-long"_s,
    u"reading a message with long lines and a word longer than the screen"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 1500, [](SceneContext &context) {
        signInAs(u"Lucie"_s, context.registerMember(u"Lucie"_s, u"2"_s));
        const QString message = u"Bonjour Lucie, j'ai lu ton profil et je voulais te dire que nous "
                                "aimons les mêmes films, les longues promenades au bord de la mer "
                                "et les concerts du samedi soir.<br>Voici mon site : "
                                "https://www.exemple.fr/un/tres/long/chemin/sans/aucun/espace/"
                                "pour/voir/la/coupure<br>À bientôt peut-être !"_s;
        ScreenStack::instance().open(u"liremesmessdirect"_s,
            { { u"auteur"_s, u"Zoe"_s }, { u"message"_s, message },
                { u"photo"_s,
                    context.serviceUrl.resolved(QUrl(u"../photos/defaut.jpg"_s)).toString() },
                { u"indice"_s, u"3"_s } });
    } });

// Not signed in: the service refuses the lobby's list as it would any failed answer.
VELUNOR_SCENE({ u"salon-echec"_s, u"the lobby when its list could not be had"_s, { u"--quiet"_s },
    1500, [](SceneContext &) { ScreenStack::instance().open(u"login"_s); } });

// The photo addresses point at a port where nothing listens.
VELUNOR_SCENE({ u"salon-sans-photo"_s, u"lobby rows whose photos cannot be loaded"_s,
    { u"--demo"_s, u"--pwhash"_s, u"min"_s, u"--quiet"_s, u"--public-url"_s,
        u"http://127.0.0.1:9/"_s },
    2500, [](SceneContext &context) {
        signInAs(u"Sophie"_s, context.registerMember(u"Sophie"_s, u"2"_s));
        ScreenStack::instance().open(u"login"_s);
    } });
