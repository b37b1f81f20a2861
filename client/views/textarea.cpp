#include "textarea.h"

using namespace Qt::StringLiterals;

void textarea::retourlogin()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    stopHeartbeat();
    open(u"login"_s);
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
    send(u"areacontacter"_s, { { u"pseudo"_s, pseudo() }, { u"message"_s, area } });
    alert(u"Votre message a bien ete envoyé"_s);
    retourlogin();
}
