#include "login.h"

#include "Events/customevent.h"
#include "app/ops/live.h"
#include "app/scheduler.h"
#include "app/screens.h"

void login::created()
{
    startHeartbeat();
    m_surveillanceDuo = makeTimer(1000, [this] { surveillanceduo(); });
    m_surveillanceDuo->start();
    // The list's row events reach onListEvent through the view.
    m_nombreMessages = makeTimer(2000, [this] { nombredemessages(); });
    m_nombreMessages->start();
    recharger();
}

void login::recharger()
{
    if (!isLive())
        return;
    poll(
        ops::dialoguedirect(), [this](const ops::Lobby &lobby) { resultatconnectes(lobby); },
        // Nothing changes but the list, which says that the service does not answer.
        [this](const Failure &) { m_listeconnectes.markFailed(); });
}

void login::retourmenu()
{
    open(screens::menu);
}

void login::pagedirectlive()
{
    open(screens::messagedirectlive, m_data);
}

void login::onListEvent(const QString &type, const QVariantMap &data)
{
    if (type == CustomEvent::CLICK_CONTACT)
        open(screens::contact, data);
    else if (type == CustomEvent::CLICK_PROFIL)
        open(screens::voirprofil, data);
}

void login::surveillanceduo()
{
    if (m_requete_surveillanceDuo_en_cours)
        return;
    setDuoWatchPending(true);
    // A lost answer must not stop the watch for the rest of the visit: a failed request
    // (deadline passed, server refused) frees the watch as a result would.
    poll(
        ops::duoaccepte(), [this](const ops::DuoWatch &watch) { resultatduo(watch); },
        [this](const Failure &) { setDuoWatchPending(false); });
}

void login::resultatduo(const ops::DuoWatch &watch)
{
    setDuoWatchPending(false);
    if (!watch.accepted)
        return;
    m_surveillanceDuo->stop();
    m_nombreMessages->stop();
    open(screens::duoarea, watch.duo);
}

void login::nombredemessages()
{
    poll(ops::nbremessagesLobby(),
        [this](const ops::LiveMessageCount &answer) { resultatmessages(answer.count); });
}

void login::resultatmessages(const QString &count)
{
    if (count == m_nombredemesmessages)
        return;
    m_nombredemesmessages = count;
    Q_EMIT countsChanged();
}

void login::resultatconnectes(const ops::Lobby &lobby)
{
    m_listeconnectes.setRows(lobby.connectes);
    if (lobby.nbreconnectes != m_nbreconnectes) {
        m_nbreconnectes = lobby.nbreconnectes;
        Q_EMIT countsChanged();
    }
}

void login::setDuoWatchPending(bool pending)
{
    if (pending == m_requete_surveillanceDuo_en_cours)
        return;
    m_requete_surveillanceDuo_en_cours = pending;
    Q_EMIT duoWatchChanged();
}
