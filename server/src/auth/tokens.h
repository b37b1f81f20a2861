#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class Clock;
class Database;
class LiveState;

/// Session tokens: 256 random bits shown once to the client, kept only as a SHA-256 digest.
/// Lookups are cached for a while so that heartbeats do not read the database. The cache is
/// split in shards with a lock each, held only around the map: a miss queries outside any lock,
/// and one query runs per token however many requests ask for it meanwhile. Each entry is kept
/// for a random time within the last quarter of CacheMs, so tokens looked up together do not all
/// miss together again. A revocation goes to the live state too, which every process checks on
/// every request.
class Tokens {
public:
    static constexpr qint64 LifetimeSeconds = 24 * 3600;
    static constexpr qint64 CacheMs = 30'000;

    Tokens(const Clock &clock, LiveState &live);
    ~Tokens();

    QString issue(Database &db, qint64 member);
    std::optional<qint64> resolve(Database &db, const QString &token);
    void revoke(Database &db, const QString &token);
    /// Revokes every session of the member on every process, but the one of `keep` if given.
    void revokeAll(Database &db, qint64 member, const QString &keep = {});
    /// What the sessions table keeps of a token.
    static QByteArray digest(const QString &token);

private:
    struct Cached {
        qint64 member;
        qint64 expiresAt; // epoch seconds
        qint64 freshUntil; // steady ms
    };
    struct Flight;
    struct Shard {
        QMutex mutex;
        QHash<QByteArray, Cached> cache;
        QHash<QByteArray, std::shared_ptr<Flight>> flights;
    };
    static constexpr int ShardCount = 64;
    static constexpr qsizetype MaxPerShard = 8192;

    Shard &shardOf(const QByteArray &key);
    qint64 freshUntil() const;
    void keep(Shard &shard, const QByteArray &key, const Cached &entry);
    std::optional<Cached> lookUp(Database &db, const QByteArray &key);
    /// The member from the cache or the database, one query per token at a time.
    std::optional<qint64> cached(Database &db, const QByteArray &key);
    void revokeDigest(const QByteArray &key);

    const Clock &m_clock;
    LiveState &m_live;
    std::array<Shard, ShardCount> m_shards;
};
