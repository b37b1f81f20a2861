#include "messagedirectlive.h"

#include "Events/customevent.h"
#include "app/ops/live.h"
#include "app/screens.h"

void messagedirectlive::created()
{
    startHeartbeat();
    // The list is often reloaded right after one of its rows acted: it follows that action.
    afterWrites([this] { recharger(); });
}

void messagedirectlive::recharger()
{
    if (!isLive())
        return;
    poll(
        ops::messages(),
        [this](const ops::LiveMessages &answer) { m_listeconnectes.setRows(answer.rows); },
        // Nothing is said but the list's notice that the service does not answer.
        [this](const Failure &) { m_listeconnectes.markFailed(); });
}

void messagedirectlive::retourlogin()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    open(screens::login);
}

void messagedirectlive::onListEvent(const QString &type, const QVariantMap &data)
{
    if (!isLive())
        return;
    QString next;
    if (type == CustomEvent::CLICK_LIREMESMESSDIRECT)
        next = screens::liremesmessdirect;
    else if (type == CustomEvent::CLICK_ACCEPTDUO)
        next = screens::onmedemandeenduo;
    else if (type == CustomEvent::CLICK_IGNOREMESSDIRECT || type == CustomEvent::CLICK_SUPPRIMERMESS
        || type == CustomEvent::CLICK_REFUSDUO || type == CustomEvent::CLICK_EFFACEDUO
        || type == CustomEvent::CLICK_BLOQUER)
        next = screens::messagedirectlive;
    else
        return;
    open(next, data);
}
