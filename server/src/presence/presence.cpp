#include "presence.h"

#include "app/clock.h"

#include <algorithm>

void Presence::touch(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_seen.insert(member, m_clock.steadyMs());
}

void Presence::touchDuo(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.steadyMs();
    m_seen.insert(member, now);
    m_duoSeen.insert(member, now);
}

void Presence::forget(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_seen.remove(member);
    m_duoSeen.remove(member);
}

bool Presence::isPresent(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_seen.constFind(member);
    return it != m_seen.cend() && m_clock.steadyMs() - *it <= TimeoutMs;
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
        if (m_clock.steadyMs() - it.value() > TimeoutMs) {
            gone.append(it.key());
            m_duoSeen.remove(it.key());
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
