#include "replaymemory.h"

#include "app/clock.h"

#include <QMetaObject>

ReplayMemory::ReplayMemory(const Clock &clock, Limits limits)
    : m_clock(clock)
    , m_limits(limits)
{
}

ReplayMemory::Claim ReplayMemory::claim(
    const QByteArray &digest, QObject *context, const Deliver &deliver, ReplayAnswer *answer)
{
    const qint64 now = m_clock.steadyMs();
    QMutexLocker lock(&m_mutex);
    QList<Waiter> orphans = evict(now, false);
    Claim claim = Claim::First;
    auto it = m_entries.find(digest);
    if (it != m_entries.end() && it->answer && !it->answer->transient()) {
        *answer = *it->answer;
        claim = Claim::Answered;
    } else if (it != m_entries.end() && !it->answer && now - it->at < m_limits.stuckMs) {
        it->waiters.append({ context, deliver });
        claim = Claim::Waiting;
    } else {
        // New, or after an answer that changed nothing, or a first that never answered: this
        // request runs; resends already waiting get its answer.
        if (it == m_entries.end()) {
            orphans += evict(now, true);
            it = m_entries.insert(digest, {});
        }
        it->at = now;
        it->serial = ++m_serial;
        it->answer.reset();
        m_order.emplace_back(it->serial, digest);
    }
    lock.unlock();
    hand(orphans, { 503, "application/json; charset=utf-8", R"({"erreur":"reessayez"})" });
    return claim;
}

void ReplayMemory::complete(const QByteArray &digest, const ReplayAnswer &answer)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(digest);
    if (it == m_entries.end())
        return;
    it->answer = answer;
    const QList<Waiter> waiters = std::exchange(it->waiters, {});
    lock.unlock();
    hand(waiters, answer);
}

qsizetype ReplayMemory::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

// Drops entries past their time and, to make `room` for one more, the oldest beyond the count;
// returns resends that were waiting on a dropped first (only under a flood of new requests).
QList<ReplayMemory::Waiter> ReplayMemory::evict(qint64 now, bool room)
{
    QList<Waiter> orphans;
    while (!m_order.empty()) {
        const auto &[serial, digest] = m_order.front();
        auto it = m_entries.find(digest);
        if (it != m_entries.end() && it->serial == serial) {
            const bool full = room && m_entries.size() >= m_limits.maxEntries;
            if (now - it->at < m_limits.ttlMs && !full)
                break;
            orphans += it->waiters;
            m_entries.erase(it);
        }
        m_order.pop_front();
    }
    return orphans;
}

void ReplayMemory::hand(const QList<Waiter> &waiters, const ReplayAnswer &answer)
{
    for (const Waiter &waiter : waiters) {
        if (waiter.context) {
            QMetaObject::invokeMethod(
                waiter.context.data(), [deliver = waiter.deliver, answer] { deliver(answer); },
                Qt::QueuedConnection);
        }
    }
}
