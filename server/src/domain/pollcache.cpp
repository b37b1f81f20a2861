#include "pollcache.h"

#include "live/redislink.h"
#include "storage/database.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPollCache, "velunor.pollcache")

PollCache::PollCache(bool alone)
    : m_alone(alone)
{
}

PollCache::PollCache(RedisLink &link, QByteArray prefix)
    : m_link(&link)
    , m_prefix(std::move(prefix) + "g:")
{
}

qint64 PollCache::generationOf(qint64 member)
{
    const RedisValue v = m_link->command({ "GET", m_prefix + QByteArray::number(member) });
    return v.nil ? 0 : v.text.toLongLong();
}

PollCache::Lookup PollCache::find(qint64 member, Kind kind)
{
    if (!m_alone.load(std::memory_order_acquire))
        return {};
    // Read before any database read of the answer, so a write committed in between is seen.
    return lookUp(member, kind, m_link ? generationOf(member) : -1);
}

QList<PollCache::Lookup> PollCache::findMany(const QList<qint64> &members, Kind kind)
{
    QList<Lookup> found(members.size());
    if (members.isEmpty() || !m_alone.load(std::memory_order_acquire))
        return found;
    QList<qint64> remote(members.size(), -1);
    if (m_link) {
        QList<QByteArray> args { "MGET" };
        for (qint64 member : members)
            args.append(m_prefix + QByteArray::number(member));
        const RedisValue answer = m_link->command(args);
        for (qsizetype i = 0; i < members.size() && i < answer.items.size(); ++i)
            remote[i] = answer.items[i].nil ? 0 : answer.items[i].text.toLongLong();
    }
    for (qsizetype i = 0; i < members.size(); ++i)
        found[i] = lookUp(members[i], kind, remote[i]);
    return found;
}

PollCache::Lookup PollCache::lookUp(qint64 member, Kind kind, qint64 remote)
{
    Shard &shard = shardOf(member);
    QMutexLocker lock(&shard.mutex);
    const Entry &entry = shard.entries[member];
    const qint64 generation = m_link ? remote : entry.generation;
    if (generation >= 0 && entry.keptAt[kind] == generation)
        return { entry.values[kind], generation };
    return { std::nullopt, generation };
}

void PollCache::keep(qint64 member, Kind kind, qint64 generation, const QVariant &value)
{
    if (generation < 0 || !m_alone.load(std::memory_order_acquire))
        return;
    Shard &shard = shardOf(member);
    QMutexLocker lock(&shard.mutex);
    Entry &entry = shard.entries[member];
    if (!m_link && entry.generation != generation)
        return;
    entry.values[kind] = value;
    entry.keptAt[kind] = generation;
}

QVariant PollCache::value(qint64 member, Kind kind, const std::function<QVariant()> &read)
{
    const Lookup seen = find(member, kind);
    if (seen.value)
        return *seen.value;
    const QVariant value = read();
    keep(member, kind, seen.generation, value);
    return value;
}

void PollCache::changed(Database &db, qint64 member)
{
    db.afterCommit([this, member] { raise(member); });
}

void PollCache::raise(qint64 member)
{
    {
        Shard &shard = shardOf(member);
        QMutexLocker lock(&shard.mutex);
        Entry &entry = shard.entries[member];
        ++entry.generation;
        entry.keptAt = notKept();
        entry.values.fill({});
    }
    if (!m_link)
        return;
    try {
        m_link->command({ "INCR", m_prefix + QByteArray::number(member) });
    } catch (const std::exception &e) {
        // The write is committed; the other processes serve its member's old answers until his
        // next write reaches Redis.
        qCWarning(lcPollCache, "cannot raise a member's generation: %s", e.what());
    }
}

void PollCache::setAlone(bool alone)
{
    if (m_link || m_alone.load() == alone)
        return;
    if (alone) {
        // What was kept before may have been changed by the other processes meanwhile.
        for (Shard &shard : m_shards) {
            QMutexLocker lock(&shard.mutex);
            for (Entry &entry : shard.entries) {
                ++entry.generation;
                entry.keptAt = notKept();
            }
        }
    }
    m_alone.store(alone, std::memory_order_release);
}
