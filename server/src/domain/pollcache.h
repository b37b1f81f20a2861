#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Database;
class RedisLink;
class RedisWatch;

/// What the polls every member repeats read from the database or Redis (his message counts, his
/// duo and its lines, whom he blocks, the members the lists show, the room's board), kept until a
/// write changes it, so that a poll makes no database round trip. Each member has a generation that
/// writes raise once committed (`changed`); an answer is kept with the generation read before it
/// was read, and serves only while that is still the member's. Generations live in this process,
/// which is right only while it serves its database alone: the cache keeps nothing while
/// `setAlone(false)` holds. With Redis, a write also publishes its member on a channel that every
/// process listens to, raising his generation there too, so that a poll costs no round trip; a
/// process keeps nothing while it is not listening, and forgets all it kept when it listens again.
class PollCache {
public:
    enum Kind {
        LobbyCount,
        MailCount,
        DuoRows,
        BlockedAround,
        Summary,
        RoomBoard,
        DuoLines, // numbered in what processes tell each other: new kinds go last
        KindCount
    };
    /// The chat room's board is kept under this number, which no member has.
    static constexpr qint64 Room = 0;
    struct Lookup {
        std::optional<QVariant> value;
        qint64 generation = -1; // -1: nothing may be kept
    };

    /// Generations in this process.
    explicit PollCache(bool alone);
    /// Writes told through Redis, on a channel under `prefix`.
    PollCache(RedisLink &link, const QByteArray &prefix);
    ~PollCache();

    Lookup find(qint64 member, Kind kind);
    /// `find` for several members.
    QList<Lookup> findMany(const QList<qint64> &members, Kind kind);
    /// Keeps `value` if no write changed the member since `generation` was read.
    void keep(qint64 member, Kind kind, qint64 generation, const QVariant &value);
    /// The kept value, or `read()`'s, kept.
    QVariant value(qint64 member, Kind kind, const std::function<QVariant()> &read);

    /// The member's answers may have changed: effective once `db`'s transaction commits.
    /// `only`: of that kind alone; what he has of the others stays.
    void changed(Database &db, qint64 member, Kind only = KindCount);
    void setAlone(bool alone);

private:
    struct Entry {
        qint64 generation = 0;
        std::array<QVariant, KindCount> values {};
        // -1: not kept. Filled, not listed, so that a kind added later cannot start at 0,
        // which is a generation.
        std::array<qint64, KindCount> keptAt = notKept();
        // A write changed what was kept, or may have.
        void forget()
        {
            ++generation;
            keptAt = notKept();
            values.fill({});
        }
        // A new generation too, so that a read of `kind` begun before cannot be kept; what
        // was kept of the others carries over to it.
        void forget(Kind kind)
        {
            const qint64 was = generation++;
            for (qint64 &at : keptAt)
                at = at == was ? generation : -1;
            keptAt[kind] = -1;
            values[kind] = {};
        }
    };
    struct Shard {
        QMutex mutex;
        QHash<qint64, Entry> entries;
    };
    static constexpr std::array<qint64, KindCount> notKept()
    {
        std::array<qint64, KindCount> none {};
        none.fill(-1);
        return none;
    }
    static constexpr int ShardCount = 16;
    Shard &shardOf(qint64 member) { return m_shards[size_t(member) % ShardCount]; }
    Lookup lookUp(qint64 member, Kind kind);
    void raise(qint64 member, Kind only);
    void bump(qint64 member, Kind only);
    void forgetAll();
    void told(const QByteArray &message);

    RedisLink *m_link = nullptr;
    QByteArray m_channel;
    QByteArray m_origin; // this process's mark on what it publishes
    std::atomic<bool> m_alone { true };
    std::array<Shard, ShardCount> m_shards;
    std::unique_ptr<RedisWatch> m_watch; // last: its thread stops before the rest goes
};
