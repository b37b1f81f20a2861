#include "textarearepondremessagedirectlive.h"

#include "app/ops/live.h"
#include "app/pendingwrites.h"
#include "app/safetyactions.h"
#include "app/screens.h"
#include "app/screenstack.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

void textarearepondremessagedirectlive::retour()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    ScreenStack::instance().back();
}

void textarearepondremessagedirectlive::envoyermessage(const QString &area)
{
    if (!isLive())
        return;
    const QString textearea = area + u"<br>Message precedent de "_s + auteur() + u":"_s;
    const QString messageprecedent = sessionpseudo::instance().messageprecedent() + u"<br>"_s;
    if (area.isEmpty()) {
        alert(u"Vous ne pouvez pas envoyer de message vide"_s);
        return;
    }
    PendingWrites::instance().send(ops::arearepondrelive(auteur(), textearea, messageprecedent,
                                       m_data.value(wire::indice).toString()),
        safety::tellingIfBlockedByMe());
    open(screens::messagedirectlive);
}
