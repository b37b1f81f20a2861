#include "textarea.h"

#include "app/ops/live.h"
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
    Request message = ops::areacontacter(pseudo(), area);
    // The same text sent again after its offer keeps its key: the server stores it once.
    message.idempotencyKey = m_key->forText(area);
    Alert *confirmation = alert(u"Votre message a bien ete envoyé"_s);
    MailPost::send(message, { QString(screens::textarea), m_data, pseudo(), area }, confirmation);
    retourlogin();
}
