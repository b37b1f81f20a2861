#include "textarea.h"

#include "app/ops/live.h"
#include "app/pendingwrites.h"
#include "app/safetyactions.h"
#include "app/screens.h"

using namespace Qt::StringLiterals;

void textarea::retourlogin()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    open(screens::login);
}

void textarea::envoimess(const QString &area)
{
    if (!isLive())
        return;
    // Only the exactly empty text is refused: blanks and line breaks go out as typed.
    if (area.isEmpty()) {
        alert(u"Vous ne pouvez pas envoyer de message vide"_s);
        return;
    }
    PendingWrites::instance().send(
        ops::areacontacter(pseudo(), area), safety::tellingIfBlockedByMe());
    alert(u"Votre message a bien ete envoyé"_s);
    retourlogin();
}
