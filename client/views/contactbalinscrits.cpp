#include "contactbalinscrits.h"

#include "app/ops/mail.h"
#include "app/screens.h"
#include "app/screenstack.h"

using namespace Qt::StringLiterals;

void contactbalinscrits::retour()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    ScreenStack::instance().back();
}

void contactbalinscrits::envoyer(const QString &area)
{
    if (!isLive())
        return;
    // Only the exactly empty text is refused: blanks and line breaks go out as typed.
    if (area.isEmpty()) {
        alert(u"Vous ne pouvez pas envoyer de message vide"_s);
        return;
    }
    Alert *confirmation = alert(u"Votre message a bien ete envoyé"_s);
    MailPost::send(ops::envoimessage(pseudo(), area, m_key->forText(area)),
        { QString(screens::contactbalinscrits), m_data, pseudo(), area }, confirmation);
    retour();
}
