/*
 * Keeps presence, duo beats, duo starts and revoked digests in hash tables under one mutex, timed
 * by the steady clock. touch and touchDuo stamp a member, and the readers compare the stamp's age
 * with a timeout, so a silent member stops being present even before sweep removes him. In shared
 * mode, changes also gather in m_dirty and m_gone until takeSeen and takeGone drain them, while
 * setRemote brings in sightings from elsewhere in wall-clock time. Sign-in calls go straight to
 * m_logins, which has a lock of its own.
 */
#include "memorylivestate.h"

#include "core/clock.h"

#include <algorithm>

MemoryLiveState::MemoryLiveState(const Clock &clock)
    : m_clock(clock)
    , m_logins(clock)
{
}

void MemoryLiveState::touch(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_seen.insert(member, m_clock.steadyMs());
    if (m_shared)
        m_dirty.insert(member);
}

void MemoryLiveState::touchDuo(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.steadyMs();
    // One clock read serves both stamps, so a duo beat is never newer than the presence it
    // implies.
    m_seen.insert(member, now);
    m_duoSeen.insert(member, now);
    if (m_shared)
        m_dirty.insert(member);
}

void MemoryLiveState::forget(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_seen.remove(member);
    m_duoSeen.remove(member);
    m_dirty.remove(member);
    m_remote.remove(member);
    // m_gone is emptied only by takeGone, so an unshared state leaves it alone rather than let it
    // grow.
    if (m_shared)
        m_gone.append(member);
}

bool MemoryLiveState::isPresent(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_seen.constFind(member);
    if (it != m_seen.cend() && m_clock.steadyMs() - *it <= TimeoutMs)
        return true;
    const auto remote = m_remote.constFind(member);
    // Remote sightings carry wall-clock time, so their age has to be taken from now() and not from
    // the steady clock used above.
    return remote != m_remote.cend() && m_clock.now().toMSecsSinceEpoch() - *remote <= TimeoutMs;
}

bool MemoryLiveState::inDuoRecently(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_duoSeen.constFind(member);
    return it != m_duoSeen.cend() && m_clock.steadyMs() - *it <= DuoTimeoutMs;
}

QList<qint64> MemoryLiveState::presentMembers() const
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
        // A member stamped here is already covered by the first loop; the contains test keeps him
        // from being listed twice.
        if (it.value() + offset >= cutoff && !m_seen.contains(it.key()))
            recent.append({ it.value() + offset, it.key() });
    }
    // The pairs sort by time first, newest at the front; equal times fall back to the higher
    // member id, which keeps the order stable between calls.
    std::sort(recent.begin(), recent.end(), std::greater<>());
    QList<qint64> members;
    members.reserve(recent.size());
    for (const auto &[seen, member] : recent)
        members.append(member);
    return members;
}

QList<qint64> MemoryLiveState::sweep()
{
    QMutexLocker lock(&m_mutex);
    // Every request's stamp waits for this lock while the whole set is walked: one clock read,
    // not one a member (three quarters of the walk at 30,000 members).
    const qint64 cutoff = m_clock.steadyMs() - TimeoutMs;
    QList<qint64> gone;
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        // The comparison is strict, so a stamp exactly TimeoutMs old stays, in step with
        // isPresent, which still counts that member as present.
        if (it.value() < cutoff) {
            gone.append(it.key());
            m_duoSeen.remove(it.key());
            it = m_seen.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

qint64 MemoryLiveState::lastDuoBeat(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    return m_duoSeen.value(member, -1);
}

QHash<qint64, qint64> MemoryLiveState::takeSeen()
{
    QMutexLocker lock(&m_mutex);
    // The gap between the clocks is added to each steady stamp: with steady at 5,000 and wall at
    // 1,000,005,000, a stamp of 3,000 goes out as 1,000,003,000.
    const qint64 offset = m_clock.now().toMSecsSinceEpoch() - m_clock.steadyMs();
    QHash<qint64, qint64> seen;
    for (qint64 member : std::as_const(m_dirty))
        seen.insert(member, m_seen.value(member) + offset);
    m_dirty.clear();
    return seen;
}

QList<qint64> MemoryLiveState::takeGone()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_gone, {});
}

void MemoryLiveState::setRemote(QHash<qint64, qint64> remote)
{
    QMutexLocker lock(&m_mutex);
    m_remote = std::move(remote);
}

void MemoryLiveState::setShared(bool shared)
{
    QMutexLocker lock(&m_mutex);
    m_shared = shared;
}

qint64 MemoryLiveState::duoStartedAt(qint64 duo)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_duoStarts.constFind(duo);
    // Look-up and insertion happen under one lock, so two threads asking about a new duo get the
    // same start. The time then stays until forgetDuo.
    if (it == m_duoStarts.cend())
        it = m_duoStarts.insert(duo, m_clock.steadyMs());
    return *it;
}

void MemoryLiveState::forgetDuo(qint64 duo)
{
    QMutexLocker lock(&m_mutex);
    m_duoStarts.remove(duo);
}

void MemoryLiveState::revoke(const QByteArray &digest, qint64 ttlSeconds)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.steadyMs();
    // Expired digests are cleared only once the table has passed 10,000 entries, which spares
    // smaller tables the walk. isRevoked compares the expiry time itself, so an entry left behind
    // no longer revokes anything.
    if (m_revoked.size() > 10'000)
        m_revoked.removeIf([now](auto it) { return it.value() <= now; });
    m_revoked.insert(digest, now + ttlSeconds * 1000);
}

bool MemoryLiveState::isRevoked(const QByteArray &digest) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_revoked.constFind(digest);
    return it != m_revoked.cend() && *it > m_clock.steadyMs();
}

std::optional<LoginLimiter::Attempt> MemoryLiveState::admitSignIn(
    const QString &pseudoKey, const QString &address, qint64 *retryAfterMs)
{
    return m_logins.admit(pseudoKey, address, retryAfterMs);
}

void MemoryLiveState::signInSucceeded(const LoginLimiter::Attempt &attempt)
{
    m_logins.succeeded(attempt);
}

void MemoryLiveState::forgetSignIns(const QString &pseudoKey)
{
    m_logins.forget(pseudoKey);
}
