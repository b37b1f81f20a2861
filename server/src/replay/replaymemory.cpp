/*
 * Lets one copy of a request run and gives its answer to the resends. claim returns a kept answer,
 * makes a resend wait for a running first, or tells the caller to run the request; complete then
 * stores the answer and hands it to the waiters. m_order lists claims by age for expiry,
 * m_byMember lists them by member for the count limit, and the serial ties both to the current
 * claim. Waiters are served after the mutex is released.
 */
#include "replaymemory.h"

#include "core/clock.h"

#include <QMetaObject>

ReplayMemory::ReplayMemory(const Clock &clock, Limits limits)
    : m_clock(clock)
    , m_limits(limits)
{
}

ReplayMemory::Claim ReplayMemory::claim(
    const ReplayId &id, QObject *context, const Deliver &deliver, ReplayAnswer *answer)
{
    const qint64 now = m_clock.steadyMs();
    QMutexLocker lock(&m_mutex);
    QList<Waiter> orphans = expire(now);
    Claim claim = Claim::First;
    auto it = m_entries.find(id.digest);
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
            orphans += makeRoom(id.member);
            it = m_entries.insert(id.digest, {});
            it->member = id.member;
        } else {
            // A rerun keeps its entry and waiters but gets a new serial. If serial 5 becomes 9,
            // the pair with 5 stays in m_order, where expire later skips it because the serials
            // differ.
            m_byMember[it->member].erase(it->serial);
        }
        it->at = now;
        it->serial = ++m_serial;
        it->answer.reset();
        m_order.emplace_back(it->serial, id.digest);
        m_byMember[it->member].emplace(it->serial, id.digest);
    }
    lock.unlock();
    // The first request of these waiters was dropped, so no answer will come; they are told to try
    // again.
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
    // Taken out under the lock, so that each waiter is handed the answer once.
    const QList<Waiter> waiters = std::exchange(it->waiters, {});
    lock.unlock();
    hand(waiters, answer);
}

qsizetype ReplayMemory::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

QList<QByteArray> ReplayMemory::takeDropped()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_dropped, {});
}

QList<QByteArray> ReplayMemory::forget(
    qint64 member, const std::function<bool(const QByteArray &)> &names)
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> gone;
    // Entries under member 0 belong to no known member, so they go only when names recognises
    // their body.
    for (const qint64 whose : { member, qint64(0) }) {
        const auto own = m_byMember.constFind(whose);
        if (own == m_byMember.cend())
            continue;
        for (const auto &[serial, digest] : *own) {
            // A first still running answers its resends.
            const auto &answer = m_entries.value(digest).answer;
            if (answer && (whose == member || names(answer->body)))
                gone << digest;
        }
    }
    // Erased after the loops, since erase changes the very lists they walk.
    for (const QByteArray &digest : std::as_const(gone))
        erase(m_entries.find(digest));
    return gone;
}

// Drops entries past their time; returns resends that were waiting on a dropped first.
QList<ReplayMemory::Waiter> ReplayMemory::expire(qint64 now)
{
    QList<Waiter> orphans;
    while (!m_order.empty()) {
        const auto &[serial, digest] = m_order.front();
        auto it = m_entries.find(digest);
        if (it != m_entries.end() && it->serial == serial) {
            // Claims are queued in time order, so the first one still young enough ends the
            // search.
            if (now - it->at < m_limits.ttlMs)
                break;
            orphans += erase(it);
        }
        m_order.pop_front();
    }
    return orphans;
}

// Makes room for one more entry of `member` by dropping his oldest beyond his count (only
// under a flood of his own requests).
QList<ReplayMemory::Waiter> ReplayMemory::makeRoom(qint64 member)
{
    const qsizetype most = member == 0 ? m_limits.maxAnonymous : m_limits.maxPerMember;
    QList<Waiter> orphans;
    // Looked up again each round because erase may remove the member's whole list. With a limit of
    // 3 and 3 entries, one goes and the new one makes 3 again.
    for (auto own = m_byMember.constFind(member);
         own != m_byMember.cend() && qsizetype(own->size()) >= std::max<qsizetype>(most, 1);
         own = m_byMember.constFind(member)) {
        // Serials only grow, so the first is the oldest. The digest is copied because erase
        // destroys the list element holding it.
        const QByteArray digest = own->begin()->second;
        m_dropped << digest;
        orphans += erase(m_entries.find(digest));
    }
    return orphans;
}

// Removes the entry from both maps and returns its waiters, which the caller must still answer.
// Its pair in m_order is left for expire to discard.
QList<ReplayMemory::Waiter> ReplayMemory::erase(Entries::iterator it)
{
    auto own = m_byMember.find(it->member);
    own->erase(it->serial);
    if (own->empty())
        m_byMember.erase(own);
    QList<Waiter> waiters = std::move(it->waiters);
    m_entries.erase(it);
    return waiters;
}

void ReplayMemory::hand(const QList<Waiter> &waiters, const ReplayAnswer &answer)
{
    for (const Waiter &waiter : waiters) {
        if (waiter.context) {
            // Queued, so deliver runs from the event loop of the context's thread and not inside
            // this call; a waiter whose context is gone is skipped.
            QMetaObject::invokeMethod(
                waiter.context.data(), [deliver = waiter.deliver, answer] { deliver(answer); },
                Qt::QueuedConnection);
        }
    }
}
