/*
 * Tracks who is connected from the time of each member's last heartbeat, one mutex guarding all
 * the maps. Local sightings use the steady clock, which wall-clock changes don't move; sightings
 * from other processes are wall-clock times, as steady clocks can't be compared between processes,
 * and an offset converts between the two. When sharing is on, touches and departures also collect
 * in m_dirty and m_gone until takeSeen() and takeGone() drain them, and setRemote() brings in what
 * the others saw.
 */
#include "presence.h"

#include "app/clock.h"

#include <algorithm>

void Presence::touch(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_seen.insert(member, m_clock.steadyMs());
    if (m_shared)
        m_dirty.insert(member);
}

// A duo heartbeat counts as an ordinary one too, so a member in a duo stays present without
// calling touch().
void Presence::touchDuo(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.steadyMs();
    m_seen.insert(member, now);
    m_duoSeen.insert(member, now);
    if (m_shared)
        m_dirty.insert(member);
}

void Presence::forget(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_seen.remove(member);
    m_duoSeen.remove(member);
    // Without this the next takeSeen() would still report a member who has just left.
    m_dirty.remove(member);
    m_remote.remove(member);
    if (m_shared)
        m_gone.append(member);
}

bool Presence::isPresent(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_seen.constFind(member);
    if (it != m_seen.cend() && m_clock.steadyMs() - *it <= TimeoutMs)
        return true;
    // A stale or absent local sighting is not the last word: the member may be active on another
    // process.
    const auto remote = m_remote.constFind(member);
    return remote != m_remote.cend() && m_clock.now().toMSecsSinceEpoch() - *remote <= TimeoutMs;
}

bool Presence::inDuoRecently(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_duoSeen.constFind(member);
    return it != m_duoSeen.cend() && m_clock.steadyMs() - *it <= DuoTimeoutMs;
}

QList<qint64> Presence::presentMembers() const
{
    QMutexLocker lock(&m_mutex);
    const qint64 cutoff = m_clock.steadyMs() - TimeoutMs;
    QList<std::pair<qint64, qint64>> recent;
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) {
        if (it.value() >= cutoff)
            recent.append({ it.value(), it.key() });
    }
    // Remote sightings are wall-clock times; put them on the steady scale to sort them.
    const qint64 offset = m_clock.steadyMs() - m_clock.now().toMSecsSinceEpoch();
    for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it) {
        // Members with a local entry are skipped, so nobody is listed twice.
        if (it.value() + offset >= cutoff && !m_seen.contains(it.key()))
            recent.append({ it.value() + offset, it.key() });
    }
    // Pairs compare by time first, so this puts the latest first; equal times fall back to the
    // higher member number.
    std::sort(recent.begin(), recent.end(), std::greater<>());
    QList<qint64> members;
    members.reserve(recent.size());
    for (const auto &[seen, member] : recent)
        members.append(member);
    return members;
}

QList<qint64> Presence::sweep()
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> gone;
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        // Strictly greater, to agree with isPresent(): a member silent for exactly 10,000 ms is
        // still present.
        if (m_clock.steadyMs() - it.value() > TimeoutMs) {
            gone.append(it.key());
            m_duoSeen.remove(it.key());
            // erase() returns the next entry, so the iterator advances only in the other branch.
            it = m_seen.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

qint64 Presence::lastDuoBeat(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    return m_duoSeen.value(member, -1);
}

QHash<qint64, qint64> Presence::takeSeen()
{
    QMutexLocker lock(&m_mutex);
    // With a wall clock of 1,000,000 and a steady clock of 4,000 the offset is 996,000, so a
    // sighting at steady 3,500 is reported as 999,500.
    const qint64 offset = m_clock.now().toMSecsSinceEpoch() - m_clock.steadyMs();
    QHash<qint64, qint64> seen;
    for (qint64 member : std::as_const(m_dirty))
        seen.insert(member, m_seen.value(member) + offset);
    m_dirty.clear();
    return seen;
}

QList<qint64> Presence::takeGone()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_gone, {});
}

void Presence::setRemote(QHash<qint64, qint64> remote)
{
    QMutexLocker lock(&m_mutex);
    // Replaces the whole map: a member missing from the new one is no longer seen remotely.
    m_remote = std::move(remote);
}

void Presence::setShared(bool shared)
{
    QMutexLocker lock(&m_mutex);
    m_shared = shared;
}
