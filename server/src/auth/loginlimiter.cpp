/*
 * Keeps the times of failed sign-ins and drops the outdated ones when a key is next asked about,
 * so allowed() also changes the tables.
 */
#include "loginlimiter.h"

#include "app/clock.h"

int LoginLimiter::recent(QHash<QString, QList<qint64>> &table, const QString &key)
{
    auto it = table.find(key);
    if (it == table.end())
        return 0;
    // At 1,000,000 ms the cutoff is 100,000: a failure at 99,999 goes, one at 100,000 still
    // counts.
    const qint64 cutoff = m_clock.steadyMs() - WindowMs;
    it->removeIf([cutoff](qint64 at) { return at < cutoff; });
    if (it->isEmpty()) {
        table.erase(it);
        return 0;
    }
    return int(it->size());
}

bool LoginLimiter::allowed(const QString &pseudoKey, const QString &address)
{
    QMutexLocker lock(&m_mutex);
    return recent(m_byPseudo, pseudoKey) < MaxPerPseudo
        && recent(m_byAddress, address) < MaxPerAddress;
}

void LoginLimiter::failed(const QString &pseudoKey, const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_byPseudo[pseudoKey].append(m_clock.steadyMs());
    m_byAddress[address].append(m_clock.steadyMs());
}
