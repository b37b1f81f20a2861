/*
 * Counts sign-in attempts in two tables, one keyed by pseudonym and one by address, as lists of
 * steady-clock times in ascending order. admit drops the times that have left the window, takes
 * the longer of the waits that apply and, when there is none, writes the same time into both
 * tables; succeeded uses that time to take the attempt out again. The mutex covers both tables and
 * m_lastSweep, and recent and sweep rely on admit holding it.
 */
#include "loginlimiter.h"

#include "core/clock.h"

#include <algorithm>

namespace {

constexpr qint64 SweepEveryMs = 60'000;

void prune(QList<qint64> &times, qint64 now)
{
    const qint64 cutoff = now - LoginLimiter::WindowMs;
    times.removeIf([cutoff](qint64 at) { return at <= cutoff; });
}

} // namespace

qint64 LoginLimiter::delayAfter(int count, int free)
{
    if (count < free)
        return 0;
    // With 10 free, count 10 gives 1 s, 13 gives 8 s, and 20 would give 1024 s, which is cut to
    // the 900 s window. The inner min bounds the shift, so a large count cannot overflow.
    return std::min(FirstDelayMs << std::min(count - free, 20), WindowMs);
}

QList<qint64> LoginLimiter::recent(Table &table, const QString &key, qint64 now)
{
    auto it = table.find(key);
    if (it == table.end())
        return {};
    prune(*it, now);
    if (it->isEmpty()) {
        table.erase(it);
        return {};
    }
    return *it;
}

qint64 LoginLimiter::waitFor(const QList<qint64> &times, int free, qint64 now)
{
    if (times.size() < free)
        return 0;
    // The last time is the newest, since admit appends under the lock. With 12 counted, 10 free
    // and the last 1 s ago, the delay of 4 s leaves 3 s to wait.
    return std::max<qint64>(0, times.last() + delayAfter(int(times.size()), free) - now);
}

void LoginLimiter::sweep(qint64 now)
{
    if (now - m_lastSweep < SweepEveryMs)
        return;
    m_lastSweep = now;
    for (Table *table : { &m_byPseudo, &m_byAddress }) {
        // recent prunes only the key it is asked for, so without this pass a key tried once would
        // stay in its table for good.
        table->removeIf([now](Table::iterator it) {
            prune(it.value(), now);
            return it.value().isEmpty();
        });
    }
}

std::optional<LoginLimiter::Attempt> LoginLimiter::admit(
    const QString &pseudoKey, const QString &address, qint64 *retryAfterMs)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.steadyMs();
    sweep(now);
    const QList<qint64> byAddress = recent(m_byAddress, address, now);
    const QList<qint64> byPseudo = recent(m_byPseudo, pseudoKey, now);
    qint64 wait = waitFor(byAddress, FreePerAddress, now);
    // An address with no failure in the window does not wait for the pseudonym.
    if (!byAddress.isEmpty())
        wait = std::max(wait, waitFor(byPseudo, FreePerPseudo, now));
    if (wait > 0) {
        *retryAfterMs = wait;
        return std::nullopt;
    }
    // Only an admitted attempt is counted: a caller who comes back too early does not push his own
    // wait further away.
    m_byAddress[address].append(now);
    m_byPseudo[pseudoKey].append(now);
    return Attempt { pseudoKey, address, now };
}

void LoginLimiter::succeeded(const Attempt &attempt)
{
    QMutexLocker lock(&m_mutex);
    const auto takeBack = [&attempt](Table &table, const QString &key) {
        auto it = table.find(key);
        if (it == table.end())
            return;
        // Attempts admitted in the same millisecond have equal times, so it does not matter which
        // of them is removed.
        it->removeOne(attempt.at);
        if (it->isEmpty())
            table.erase(it);
    };
    takeBack(m_byPseudo, attempt.pseudoKey);
    takeBack(m_byAddress, attempt.address);
}

void LoginLimiter::forget(const QString &pseudoKey)
{
    QMutexLocker lock(&m_mutex);
    m_byPseudo.remove(pseudoKey);
}
