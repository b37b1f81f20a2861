/*
 * Issues, looks up and revokes session tokens; the database, the cache and the live state all know
 * a token by its digest. resolve() tries the cache, then the database, checks the expiry and asks
 * the live state last, while revoke() goes to all three.
 */
#include "tokens.h"

#include "app/clock.h"
#include "live/livestate.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QCryptographicHash>

#include <sodium.h>

QByteArray Tokens::digest(const QString &token)
{
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex();
}

QString Tokens::issue(Database &db, qint64 member)
{
    QByteArray raw(32, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    const QString token = QString::fromLatin1(raw.toHex());
    const qint64 expires = m_clock.epochSeconds() + LifetimeSeconds;
    db.run(Sql::insertSession, { QString::fromLatin1(digest(token)), member, expires });
    db.run(Sql::deleteExpiredSessions, { m_clock.epochSeconds() });
    return token;
}

std::optional<qint64> Tokens::resolve(Database &db, const QString &token)
{
    // An issued token is 32 bytes in hex, so 64 characters; other lengths cost no digest or query.
    if (token.size() != 64)
        return std::nullopt;
    const QByteArray key = digest(token);
    const qint64 now = m_clock.epochSeconds();
    QMutexLocker lock(&m_mutex);
    auto it = m_cache.find(key);
    if (it == m_cache.end() || m_clock.steadyMs() - it->cachedAt > CacheMs) {
        QSqlQuery &row = db.run(Sql::selectSession, { QString::fromLatin1(key) });
        if (!row.next()) {
            m_cache.remove(key);
            return std::nullopt;
        }
        Cached fresh { row.value(0).toLongLong(), row.value(1).toLongLong(), m_clock.steadyMs() };
        row.finish();
        // Emptying the cache costs one query for each token seen again. It also ends the old
        // iterator, which the insert below replaces.
        if (m_cache.size() > 100'000)
            m_cache.clear();
        it = m_cache.insert(key, fresh);
    }
    // Checked for cached entries too, as a session can expire while it is cached.
    if (it->expiresAt <= now) {
        m_cache.erase(it);
        return std::nullopt;
    }
    // Copied before the unlock, after which another thread may invalidate the iterator.
    const qint64 member = it->member;
    lock.unlock();
    if (m_live.isRevoked(key))
        return std::nullopt;
    return member;
}

void Tokens::revoke(Database &db, const QString &token)
{
    const QByteArray key = digest(token);
    m_live.revoke(key, LifetimeSeconds);
    // Held across the delete, so that resolve() cannot read the row in between and cache it again.
    QMutexLocker lock(&m_mutex);
    m_cache.remove(key);
    db.run(Sql::deleteSession, { QString::fromLatin1(key) });
}
