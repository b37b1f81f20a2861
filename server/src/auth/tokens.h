#pragma once

#include <QHash>
#include <QString>

#include <optional>

class Clock;
class Database;

/// Session tokens: 256 random bits shown once to the client, kept only as a SHA-256 digest.
/// Lookups are cached for a short while so that heartbeats do not read the database.
class Tokens {
public:
    static constexpr qint64 LifetimeSeconds = 24 * 3600;
    static constexpr qint64 CacheMs = 30'000;

    Tokens(Database &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    QString issue(qint64 member);
    std::optional<qint64> resolve(const QString &token);
    void revoke(const QString &token);

private:
    struct Cached {
        qint64 member;
        qint64 expiresAt; // epoch seconds
        qint64 cachedAt; // steady ms
    };
    static QByteArray digest(const QString &token);

    Database &m_db;
    const Clock &m_clock;
    QHash<QByteArray, Cached> m_cache;
};
