#include "plusdetroisdemandesduo.h"

#include "app/screens.h"

using namespace Qt::StringLiterals;

void plusdetroisdemandesduo::created()
{
    startHeartbeat();
    poll(
        ops::troisdemandes(),
        [this](const ops::PendingDuoRequests &answer) {
            m_reponse = answer;
            m_answered = true;
            Q_EMIT reponseChanged();
        },
        // Nothing is said; the view only stops waiting, and the abandon buttons stay inert.
        [this](const Failure &) {
            m_answered = true;
            Q_EMIT reponseChanged();
        });
}

Record plusdetroisdemandesduo::pending(int n) const
{
    return n >= 1 && n <= 3 ? m_reponse.reponses[n - 1] : Record {};
}

QStringList plusdetroisdemandesduo::destinataires() const
{
    QStringList names;
    for (int n = 1; n <= 3; ++n)
        names << pending(n).value(wire::destinataire).toString();
    return names;
}

void plusdetroisdemandesduo::abandonnezduo(int n)
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    // Before the answer (or for a request the answer does not hold) there is no request to
    // name: sending abandonduo without one would be a fault, so the tap does nothing.
    const Record request = pending(n);
    if (request.value(wire::destinataire).toString().isEmpty()
        && request.value(wire::indicedestinataire).toString().isEmpty())
        return;
    m_destinataire = request.value(wire::destinataire).toString();
    m_indicedestinataire = request.value(wire::indicedestinataire).toString();
    send(ops::abandonduo(m_destinataire, m_indicedestinataire));
    send(ops::demandeduoliveAbandon(pseudo(), m_destinataire));
    const QString sent = n == 2 ? u"  a bien été Envoyé et votre demande de duo à "_s
                                : u" a bien été Envoyé et votre demande de duo à "_s;
    alert(u"Votre demande de duo à "_s + pseudo() + sent + m_destinataire + u" a été abandonnée"_s);
    quitter();
}

void plusdetroisdemandesduo::annulationdemande()
{
    if (!isLive())
        return;
    alert(u"Votre demande de duo a "_s + pseudo() + u" à été annulé"_s);
    quitter();
}

void plusdetroisdemandesduo::quitter()
{
    open(screens::login);
}
