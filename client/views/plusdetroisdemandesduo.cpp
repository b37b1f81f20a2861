#include "plusdetroisdemandesduo.h"

using namespace Qt::StringLiterals;

void plusdetroisdemandesduo::created()
{
    startHeartbeat();
    send(
        u"troisdemandes"_s, {},
        [this](const QByteArray &body) {
            m_reponse = XmlResult::parse(body);
            m_answered = true;
            Q_EMIT reponseChanged();
        },
        // Nothing is said; the view only stops waiting, and the abandon buttons stay inert.
        [this] {
            m_answered = true;
            Q_EMIT reponseChanged();
        });
}

Record plusdetroisdemandesduo::pending(int n) const
{
    const XmlResult::Element *element = m_reponse.find(u"reponse"_s + QString::number(n));
    return element ? XmlResult::toRecord(*element) : Record {};
}

QStringList plusdetroisdemandesduo::destinataires() const
{
    QStringList names;
    for (int n = 1; n <= 3; ++n)
        names << pending(n).value(u"destinataire"_s).toString();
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
    if (request.value(u"destinataire"_s).toString().isEmpty()
        && request.value(u"indicedestinataire"_s).toString().isEmpty())
        return;
    m_destinataire = request.value(u"destinataire"_s).toString();
    m_indicedestinataire = request.value(u"indicedestinataire"_s).toString();
    send(u"abandonduo"_s,
        { { u"destinataire"_s, m_destinataire },
            { u"indicedestinataire"_s, m_indicedestinataire } });
    send({ u"demandeduolive"_s, u"plusdetroisdemandesduo/demandeduolive"_s },
        { { u"pseudo"_s, pseudo() }, { u"abandon"_s, m_destinataire } });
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
    stopHeartbeat();
    open(u"login"_s);
}
