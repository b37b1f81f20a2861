/*
 * Lists the members the user blocks, read from the server on opening. An unblock drops the name
 * locally at once, then the server's list replaces the local one.
 */
#include "compte.h"

#include "app/ops/safety.h"
#include "app/screenstack.h"

void compte::created()
{
    startHeartbeat();
    poll(ops::bloques(), [this](const ops::BlockedMembers &answer) { recupbloques(answer); });
}

void compte::recupbloques(const ops::BlockedMembers &answer)
{
    m_bloques.clear();
    for (const ops::BlockedMember &member : answer.members)
        m_bloques.append(member.pseudo);
    Q_EMIT bloquesChanged();
}

void compte::debloquer(const QString &pseudo)
{
    // A pseudo no longer listed is ignored, so a second tap on the same entry sends nothing.
    if (!isLive() || !m_bloques.contains(pseudo))
        return;
    send(ops::debloquer(pseudo));
    // Shown at once; the list is read again once the write has settled.
    m_bloques.removeAll(pseudo);
    Q_EMIT bloquesChanged();
    afterWrites([this] {
        poll(ops::bloques(), [this](const ops::BlockedMembers &answer) { recupbloques(answer); });
    });
}

void compte::retouraumenu()
{
    ScreenStack::instance().back();
}
