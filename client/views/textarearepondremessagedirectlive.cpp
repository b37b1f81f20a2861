#include "textarearepondremessagedirectlive.h"

#include "app/ops/live.h"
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
    const QString read = m_data.contains(citation) ? m_data.value(citation).toString()
                                                   : sessionpseudo::instance().messageprecedent();
    const QString messageprecedent = read + u"<br>"_s;
    if (area.isEmpty()) {
        alert(u"Vous ne pouvez pas envoyer de message vide"_s);
        return;
    }
    Request answer = ops::arearepondrelive(
        auteur(), textearea, messageprecedent, m_data.value(wire::indice).toString());
    // The same text sent again after its offer keeps its key: the server stores it once.
    answer.idempotencyKey = m_key->forText(area);
    Record data = m_data;
    data.insert(citation, read);
    MailPost::send(
        answer, { QString(screens::textarearepondremessagedirectlive), data, auteur(), area });
    open(screens::messagedirectlive);
}
