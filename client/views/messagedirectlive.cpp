#include "messagedirectlive.h"

#include "Events/customevent.h"
#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

void messagedirectlive::created()
{
    startHeartbeat();
    recharger();
}

void messagedirectlive::recharger()
{
    send(
        u"messages"_s, {}, [this](const QByteArray &body) { resultatmessages(body); },
        // No pop-up; the view says that the service does not answer.
        [this] { m_listeconnectes.markFailed(); });
}

void messagedirectlive::resultatmessages(const QByteArray &body)
{
    const XmlResult result = XmlResult::parse(body);
    QList<Record> rows;
    for (const XmlResult::Element *row : result.findAll(u"messagedirect"_s))
        rows << XmlResult::toRecord(*row);
    m_listeconnectes.setRows(rows);
}

void messagedirectlive::retourlogin()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    stopHeartbeat();
    open(u"login"_s);
}

void messagedirectlive::onListEvent(const QString &type, const QVariantMap &data)
{
    if (!isLive())
        return;
    QString next;
    if (type == CustomEvent::CLICK_LIREMESMESSDIRECT)
        next = u"liremesmessdirect"_s;
    else if (type == CustomEvent::CLICK_ACCEPTDUO)
        next = u"onmedemandeenduo"_s;
    else if (type == CustomEvent::CLICK_IGNOREMESSDIRECT || type == CustomEvent::CLICK_SUPPRIMERMESS
        || type == CustomEvent::CLICK_REFUSDUO || type == CustomEvent::CLICK_EFFACEDUO)
        next = u"messagedirectlive"_s;
    else
        return;
    stopHeartbeat();
    open(next, data);
}
