#include "contactbal.h"

#include "app/ops/mail.h"
#include "app/screens.h"
#include "app/screenstack.h"

using namespace Qt::StringLiterals;

void contactbal::retour()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    ScreenStack::instance().back();
}

void contactbal::envoyer(const QString &area)
{
    if (!isLive())
        return;
    m_textarea = area;
    // Only the exactly empty text is refused: blanks and line breaks go out as typed.
    if (area.isEmpty()) {
        alert(u"Vous ne pouvez pas envoyer de message vide"_s);
        return;
    }
    Alert *confirmation = alert(u"Votre message a bien ete envoyé à "_s + pseudo());
    MailPost::send(ops::lecontacterbal(pseudo(), m_data.value(wire::indice).toString(), m_textarea,
                       m_key->forText(m_textarea)),
        { QString(screens::contactbal), m_data, pseudo(), m_textarea }, confirmation);
    retour();
}
