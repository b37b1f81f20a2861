// Pictures of the shell: the first screen, and the update question over it.
#include "popup/alert.h"
#include "scene.h"

using namespace Qt::StringLiterals;

VELUNOR_SCENE({ u"premier-ecran"_s, u"the first screen at start-up"_s, {}, 1500, {} });

VELUNOR_SCENE({ u"mise-a-jour"_s, u"the update question over the first screen"_s,
    { u"--latest-version"_s, u"1.3"_s, u"--update-url"_s, u"http://127.0.0.1/velunor/maj"_s }, 2500,
    {} });

VELUNOR_SCENE({ u"alerte-pseudo-long"_s, u"a message naming a long pseudonym, at width 200"_s, {},
    1500, [](SceneContext &) {
        Alert::show(nullptr, u"Vous avez dejà envoyé un coup de coeur à Jean-Baptiste_Lamarck"_s)
            ->setWidth(200);
    } });
