#include "repondrebal.h"

#include "app/ops/mail.h"
#include "app/screens.h"

using namespace Qt::StringLiterals;

void repondrebal::created()
{
    m_key.emplace(m_data);
    startHeartbeat();
}

void repondrebal::retour()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    open(screens::boiteauxlettres);
}

void repondrebal::envoyer(const QString &area)
{
    if (!isLive())
        return;
    m_repmessage = area;
    // Only the exactly empty text is refused: blanks and line breaks go out as typed.
    if (area.isEmpty()) {
        alert(u"Vous ne pouvez pas envoyer de message vide"_s);
        return;
    }
    // The same text sent again keeps its key: after a lost answer the server stores it once.
    const QByteArray key = m_key->forText(m_repmessage);
    const auto call
        = ops::repondrebals(pseudo(), m_data.value(wire::indice).toString(), m_repmessage, key);
    m_enCours.append(call.request);
    m_textesEnCours.append(m_repmessage);
    // No guard: each press sends one more answer, and each result confirms once more.
    ask(
        call, [this, key](const ops::MailSent &sent) { resultat(key, sent.json); },
        [this, key](const Failure &) { resultat(key, false); });
}

void repondrebal::resultat(const QByteArray &key, bool json)
{
    QString text = m_repmessage;
    for (qsizetype i = 0; i < m_enCours.size(); ++i) {
        if (m_enCours.at(i).idempotencyKey == key) {
            m_enCours.removeAt(i);
            text = m_textesEnCours.takeAt(i);
            break;
        }
    }
    // A result that is not JSON counts as no answer: the screen stays, and the member is
    // offered the text again rather than left with a send button that seems to do nothing.
    if (!json) {
        MailPost::offer({ QString(screens::repondrebal), m_data, pseudo(), text }, key, this);
        return;
    }
    alert(u"Votre message a bien été envoyé à "_s + pseudo());
    open(screens::boiteauxlettres);
}

void repondrebal::removed()
{
    // Leaving drops the awaited results, not the answers: those still on their way are sent
    // again under their keys, so the server stores each once and a failure is offered back.
    for (qsizetype i = 0; i < m_enCours.size(); ++i)
        MailPost::send(m_enCours.at(i),
            { QString(screens::repondrebal), m_data, pseudo(), m_textesEnCours.at(i) });
    m_enCours.clear();
    m_textesEnCours.clear();
}
