/*
 * Keeps poll answers per member in sharded, mutex-guarded maps and decides by generation numbers
 * whether an answer may still be served or stored. A reader takes the generation from a look-up,
 * reads its source, then offers the value with that generation. A committed write raises the
 * number, here and, through Redis, in the other processes, which makes older answers useless.
 * `m_alone` gates it all: while it is false, look-ups find nothing and nothing is stored.
 */
#include "pollcache.h"

#include "live/redislink.h"
#include "live/rediswatch.h"
#include "metrics/hooks.h"
#include "storage/database.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcPollCache, "velunor.pollcache")

PollCache::PollCache(bool alone)
    : m_alone(alone)
{
}

PollCache::PollCache(RedisLink &link, const QByteArray &prefix)
    : m_link(&link)
    , m_channel(prefix + "changed")
    , m_origin(QUuid::createUuid().toByteArray(QUuid::Id128))
    , m_alone(false)
{
    // The cache starts closed and opens only when the watch reports that it listens. Forgetting
    // comes before the flag is set, so no look-up is let in while answers from before the gap
    // remain.
    m_watch = std::make_unique<RedisWatch>(link.endpoint(), m_channel,
        RedisWatch::Handlers {
            [this](const QByteArray &message) { told(message); },
            [this] {
                // What was published while nobody here listened is lost.
                forgetAll();
                m_alone.store(true, std::memory_order_release);
            },
            [this] { m_alone.store(false, std::memory_order_release); },
        });
}

PollCache::~PollCache() = default;

PollCache::Lookup PollCache::find(qint64 member, Kind kind)
{
    // The default Lookup carries generation -1, which `keep` refuses, so a caller needs no check
    // of its own.
    if (!m_alone.load(std::memory_order_acquire))
        return {};
    return lookUp(member, kind);
}

QList<PollCache::Lookup> PollCache::findMany(const QList<qint64> &members, Kind kind)
{
    QList<Lookup> found(members.size());
    if (!m_alone.load(std::memory_order_acquire))
        return found;
    for (qsizetype i = 0; i < members.size(); ++i)
        found[i] = lookUp(members[i], kind);
    return found;
}

PollCache::Lookup PollCache::lookUp(qint64 member, Kind kind)
{
    Shard &shard = shardOf(member);
    QMutexLocker lock(&shard.mutex);
    const auto it = std::as_const(shard.entries).find(member);
    // An answer counts only if it was kept at the current generation; -1 never matches, since
    // generations start at 0.
    const bool kept = it != shard.entries.cend() && it->keptAt[kind] == it->generation;
    Metrics::caches.polls.look(kept);
    if (it == shard.entries.cend())
        return { std::nullopt, 0 }; // what a new entry starts with, made when a value is kept
    if (kept)
        return { it->values[kind], it->generation };
    return { std::nullopt, it->generation };
}

void PollCache::keep(qint64 member, Kind kind, qint64 generation, const QVariant &value)
{
    if (generation < 0 || !m_alone.load(std::memory_order_acquire))
        return;
    Shard &shard = shardOf(member);
    QMutexLocker lock(&shard.mutex);
    Entry &entry = shard.entries[member];
    // A write committed since `generation` was read: the value may predate it.
    if (entry.generation != generation)
        return;
    entry.values[kind] = value;
    entry.keptAt[kind] = generation;
}

QVariant PollCache::value(qint64 member, Kind kind, const std::function<QVariant()> &read)
{
    // The look-up must come before `read`, which runs with no lock held, so two threads may both
    // read the same answer.
    const Lookup seen = find(member, kind);
    if (seen.value)
        return *seen.value;
    QVariant value = read();
    keep(member, kind, seen.generation, value);
    return value;
}

void PollCache::changed(Database &db, qint64 member, Kind only)
{
    // Raised before the commit, the new generation could be picked up by a reader that still sees
    // the old rows, and its stale answer would then be kept.
    db.afterCommit([this, member, only] { raise(member, only); });
}

void PollCache::bump(qint64 member, Kind only)
{
    Shard &shard = shardOf(member);
    QMutexLocker lock(&shard.mutex);
    // Creates the entry if there is none: a read begun without one holds generation 0, and must
    // find 1 when it offers its value.
    Entry &entry = shard.entries[member];
    if (only == KindCount)
        entry.forget();
    else
        entry.forget(only);
}

void PollCache::raise(qint64 member, Kind only)
{
    // This process is updated directly and does not depend on Redis; `told` skips the message when
    // it comes back.
    bump(member, only);
    if (!m_link)
        return;
    // "origin:member", or "origin:member:kind" for one kind.
    QByteArray message = m_origin + ':' + QByteArray::number(member);
    if (only != KindCount)
        message += ':' + QByteArray::number(int(only));
    try {
        m_link->command({ "PUBLISH", m_channel, message });
    } catch (const std::exception &e) {
        // The write is committed; the other processes serve its member's old answers until his
        // next write is told.
        qCWarning(lcPollCache, "cannot tell a member's change: %s", e.what());
    }
}

void PollCache::told(const QByteArray &message)
{
    // The origin is plain hexadecimal, so the first colon ends it. After it, "42:4" drops member
    // 42's Summary alone, while "42" drops all his answers.
    const qsizetype colon = message.indexOf(':');
    if (colon < 0 || message.first(colon) == m_origin)
        return;
    const QList<QByteArray> parts = message.mid(colon + 1).split(':');
    bool ok = false;
    const qint64 member = parts.first().toLongLong(&ok);
    if (!ok || parts.size() > 2)
        return;
    const int kind = parts.size() == 2 ? parts.last().toInt(&ok) : int(KindCount);
    // A kind this process does not know changes everything, to be safe.
    bump(member, ok && kind >= 0 && kind < KindCount ? Kind(kind) : KindCount);
}

// Entries are emptied but not removed: a removed one would start again at generation 0 and could
// match an answer read long before.
void PollCache::forgetAll()
{
    for (Shard &shard : m_shards) {
        QMutexLocker lock(&shard.mutex);
        for (Entry &entry : shard.entries)
            entry.forget();
    }
}

void PollCache::setAlone(bool alone)
{
    // With Redis the watch alone moves the flag, so this call then has no effect.
    if (m_link || m_alone.load() == alone)
        return;
    // What was kept before may have been changed by the other processes meanwhile.
    if (alone)
        forgetAll();
    m_alone.store(alone, std::memory_order_release);
}
