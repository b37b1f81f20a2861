/*
 * Issues session tokens and turns them back into member ids, by digest. resolve() goes through
 * cached(): a fresh entry answers at once, else the first request for a key runs lookUp() and the
 * others wait on its Flight. The shard's lock guards the cache and the map of flights, the
 * flight's own mutex its answer. A revocation marks the live state, drops the cache entry and
 * flags a running flight; resolve() asks the live state even after a cache hit.
 */
#include "tokens.h"

#include "core/clock.h"
#include "live/livestate.h"
#include "metrics/hooks.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <sodium.h>

using namespace Qt::StringLiterals;

/// One look-up in progress; the requests that want the same token wait for its answer.
struct Tokens::Flight {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool failed = false;
    bool revoked = false; // guarded by the shard's lock
    std::optional<Cached> found;
};

Tokens::Tokens(const Clock &clock, LiveState &live)
    : m_clock(clock)
    , m_live(live)
{
}

Tokens::~Tokens() = default;

QByteArray Tokens::digest(const QString &token)
{
    // On every request: one allocation, for the result.
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::array<unsigned char, 256> latin;
    // Hashed in pieces of 256: a 64-character token takes one pass, 300 characters take 256 and
    // then 44.
    for (qsizetype at = 0; at < token.size(); at += qsizetype(latin.size())) {
        const qsizetype n = std::min(token.size() - at, qsizetype(latin.size()));
        for (qsizetype i = 0; i < n; ++i)
            latin[size_t(i)] = static_cast<unsigned char>(
                token[at + i].unicode() > 0xff ? '?' : token[at + i].toLatin1());
        crypto_hash_sha256_update(&state, latin.data(), quint64(n));
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> sum;
    crypto_hash_sha256_final(&state, sum.data());
    QByteArray hex(qsizetype(sum.size() * 2), Qt::Uninitialized);
    // 32 bytes give 64 digits; the + 1 is for the terminator, which goes into the byte QByteArray
    // keeps after its data.
    sodium_bin2hex(hex.data(), size_t(hex.size()) + 1, sum.data(), sum.size());
    return hex;
}

Tokens::Shard &Tokens::shardOf(const QByteArray &key)
{
    return m_shards[qHash(key) % ShardCount];
}

qint64 Tokens::freshUntil() const
{
    // With a CacheMs of 30,000 this is 22,500 to 29,999 ms from now.
    return m_clock.steadyMs() + CacheMs * 3 / 4
        + qint64(QRandomGenerator::global()->bounded(CacheMs / 4));
}

void Tokens::keep(Shard &shard, const QByteArray &key, const Cached &entry)
{
    // The caller holds the shard's lock. Stale entries go first; if all 8192 are fresh the cache
    // is emptied, which costs only new queries.
    if (shard.cache.size() >= MaxPerShard) {
        const qint64 now = m_clock.steadyMs();
        shard.cache.removeIf([now](const auto &it) { return it.value().freshUntil <= now; });
        if (shard.cache.size() >= MaxPerShard)
            shard.cache.clear();
    }
    shard.cache.insert(key, entry);
}

QString Tokens::issue(Database &db, qint64 member)
{
    QByteArray raw(32, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    QString token = QString::fromLatin1(raw.toHex());
    const QByteArray key = digest(token);
    const qint64 expires = m_clock.epochSeconds() + LifetimeSeconds;
    // The row comes before the cache entry, so the cache holds no token the table has not
    // received.
    db.run(Sql::insertSession, { QString::fromLatin1(key), member, expires });
    db.run(Sql::deleteExpiredSessions, { m_clock.epochSeconds() });
    Shard &shard = shardOf(key);
    QMutexLocker lock(&shard.mutex);
    keep(shard, key, { member, expires, freshUntil() });
    return token;
}

std::optional<Tokens::Cached> Tokens::lookUp(Database &db, const QByteArray &key)
{
    QSqlQuery &row = db.run(Sql::selectSession, { QString::fromLatin1(key) });
    std::optional<Cached> found;
    if (row.next()) {
        const Columns columns(row);
        found = Cached { row.value(columns[u"member_id"_s]).toLongLong(),
            row.value(columns[u"expires_at"_s]).toLongLong(), freshUntil() };
    }
    row.finish();
    return found;
}

std::optional<qint64> Tokens::resolve(Database &db, const QString &token)
{
    if (token.size() != 64)
        return std::nullopt;
    const QByteArray key = digest(token);
    const std::optional<qint64> member = cached(db, key);
    // Another process may have revoked it while this one still holds it.
    if (!member || m_live.isRevoked(key))
        return std::nullopt;
    return member;
}

std::optional<qint64> Tokens::cached(Database &db, const QByteArray &key)
{
    const qint64 now = m_clock.epochSeconds();
    // Checked at each use, as an entry can expire while still fresh; an expiry equal to now counts
    // as expired.
    const auto member = [now](const std::optional<Cached> &c) {
        return c && c->expiresAt > now ? std::optional<qint64>(c->member) : std::nullopt;
    };
    Shard &shard = shardOf(key);
    std::shared_ptr<Flight> flight;
    bool first = false;
    {
        QMutexLocker lock(&shard.mutex);
        auto it = shard.cache.find(key);
        const bool hit = it != shard.cache.end() && m_clock.steadyMs() < it->freshUntil;
        Metrics::caches.tokens.look(hit);
        if (hit)
            return member(*it);
        // Looked up and added under the lock of the cache check, so one request at a time becomes
        // first for a key.
        flight = shard.flights.value(key);
        if (!flight) {
            flight = std::make_shared<Flight>();
            shard.flights.insert(key, flight);
            first = true;
        }
    }
    if (!first) {
        std::unique_lock wait(flight->mutex);
        // The condition covers an answer given before the wait began.
        flight->finished.wait(wait, [&] { return flight->done; });
        if (flight->failed)
            throw StorageError("session look-up failed");
        return member(flight->found);
    }
    std::optional<Cached> found;
    bool failed = false;
    try {
        found = lookUp(db, key);
    } catch (const StorageError &) {
        // Not thrown yet: the flight has to be removed and the waiters woken first.
        failed = true;
    }
    {
        QMutexLocker lock(&shard.mutex);
        shard.flights.remove(key);
        // A revocation during the query may have come after the row was read, so the row is then
        // not cached.
        if (found && !flight->revoked)
            keep(shard, key, *found);
        else
            shard.cache.remove(key);
    }
    {
        std::lock_guard done(flight->mutex);
        flight->done = true;
        flight->failed = failed;
        flight->found = found;
    }
    flight->finished.notify_all();
    if (failed)
        throw StorageError("session look-up failed");
    return member(found);
}

void Tokens::revokeDigest(const QByteArray &key)
{
    // A token expires at most this long after its issue, so the mark need not last longer.
    m_live.revoke(key, LifetimeSeconds);
    Shard &shard = shardOf(key);
    QMutexLocker lock(&shard.mutex);
    shard.cache.remove(key);
    if (const auto flight = shard.flights.value(key))
        flight->revoked = true;
}

void Tokens::revoke(Database &db, const QString &token)
{
    const QByteArray key = digest(token);
    // A look-up before the row is deleted can cache it again; the live state's mark is what makes
    // resolve() refuse it.
    revokeDigest(key);
    db.run(Sql::deleteSession, { QString::fromLatin1(key) });
}

void Tokens::revokeAll(Database &db, qint64 member, const QString &keep)
{
    const QByteArray kept = keep.isEmpty() ? QByteArray() : digest(keep);
    QList<QByteArray> keys;
    QSqlQuery &rows = db.run(Sql::sessionsOfMember, { member });
    while (rows.next())
        keys.append(rows.value(u"token_hash"_s).toString().toLatin1());
    // The keys are read out first, since the loop below runs other statements on the same
    // database.
    rows.finish();
    for (const QByteArray &key : std::as_const(keys)) {
        if (key == kept)
            continue;
        revokeDigest(key);
        db.run(Sql::deleteSession, { QString::fromLatin1(key) });
    }
}
