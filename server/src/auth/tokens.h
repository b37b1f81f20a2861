#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

class Clock;
class Database;
class LiveState;

/// Session tokens: 256 random bits shown once to the client, kept only as a SHA-256 digest.
/// Lookups are cached for a short while so that heartbeats do not read the database; the cache
/// is shared by the serving threads, each of which passes its own database connection. A
/// revocation goes to the live state too, which every process checks on every request.
class Tokens {
public:
    static constexpr qint64 LifetimeSeconds = 24 * 3600;
    static constexpr qint64 CacheMs = 30'000;

    Tokens(const Clock &clock, LiveState &live)
        : m_clock(clock)
        , m_live(live)
    {
    }

    QString issue(Database &db, qint64 member);
    std::optional<qint64> resolve(Database &db, const QString &token);
    void revoke(Database &db, const QString &token);

private:
    struct Cached {
        qint64 member;
        qint64 expiresAt; // epoch seconds
        qint64 cachedAt; // steady ms
    };
    static QByteArray digest(const QString &token);

    const Clock &m_clock;
    LiveState &m_live;
    QMutex m_mutex;
    QHash<QByteArray, Cached> m_cache;
};
