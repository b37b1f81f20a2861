/*
 * Keeps each first answer as a row keyed by the request's digest in hex, its body sealed under a
 * key taken from the request itself. With reservations, reserve() claims the row and store() later
 * fills it in; without them, keep() writes both at once. lookup() reverses the sealing. Statements
 * go through Database, whose StorageError passes up to the caller.
 */
#include "replaytable.h"

#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_replays.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// The answer may carry a session token: only its sealed form reaches the database, under a key
// that only a resend (same Idempotency-Key and body, so the same password) can derive.
QString seal(const ReplayId &id, const QByteArray &plain)
{
    // Layout is nonce, MAC, then ciphertext: a 100-byte body gives 24 + 16 + 100 = 140 bytes, or
    // 188 base64 characters.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), 0);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // Sealing the same request again uses the same key, so the nonce must be fresh each time; it
    // travels in clear because open() needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()), nonce,
        reinterpret_cast<const unsigned char *>(id.sealKey.constData()));
    return QString::fromLatin1(out.toBase64());
}

std::optional<QByteArray> open(const ReplayId &id, const QString &sealed)
{
    const QByteArray in = QByteArray::fromBase64(sealed.toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A shorter input would make the size below negative; one of exactly this length is an empty
    // body.
    if (in.size() < overhead)
        return std::nullopt;
    QByteArray plain(in.size() - overhead, 0);
    const auto *nonce = reinterpret_cast<const unsigned char *>(in.constData());
    // Fails when the MAC does not match, as with another key or an altered row.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
            nonce + crypto_secretbox_NONCEBYTES, quint64(in.size() - crypto_secretbox_NONCEBYTES),
            nonce, reinterpret_cast<const unsigned char *>(id.sealKey.constData()))
        != 0)
        return std::nullopt;
    return plain;
}

QString rowId(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString rowId(const ReplayId &id)
{
    return rowId(id.digest);
}

constexpr qint64 PruneBatch = 500;

} // namespace

namespace ReplayTable {

bool reserve(Database &db, const ReplayId &id, const Times &t)
{
    // Only whether a row comes back counts, not its value. The two differences are cutoff times:
    // at nowMs 1000000 a ttlMs of 600000 gives 400000.
    return db
        .scalar(Sql::reserveReplay,
            { rowId(id), t.nowMs, t.owner, t.nowMs - t.ttlMs, t.nowMs - t.stuckMs, OwnerLockClass })
        .isValid();
}

bool holdOwner(Database &db, qint32 owner)
{
    return db.scalar(Sql::holdReplayOwner, { OwnerLockClass, owner }).toBool();
}

State lookup(Database &db, const ReplayId &id, const Times &t, ReplayAnswer *answer)
{
    QSqlQuery &row = db.run(Sql::selectReplay, { rowId(id), t.nowMs - t.ttlMs });
    if (!row.next())
        return State::Missing;
    const Columns columns(row);
    const QVariant status = row.value(columns[u"status"_s]);
    const QByteArray mime = row.value(columns[u"mime"_s]).toString().toLatin1();
    const QString sealed = row.value(columns[u"answer"_s]).toString();
    // The statement is cached and shared by later lookups, so its result is released once the
    // values are copied out.
    row.finish();
    // A reserved row has no status until store() sets one.
    if (status.isNull())
        return State::Pending;
    const auto body = open(id, sealed);
    if (!body)
        return State::Missing;
    *answer = { status.toInt(), mime, *body };
    return State::Answered;
}

void store(Database &db, const ReplayId &id, const ReplayAnswer &answer)
{
    db.run(Sql::storeReplay,
        { answer.status, QString::fromLatin1(answer.mime), seal(id, answer.body), rowId(id) });
}

void keep(Database &db, const ReplayId &id, const ReplayAnswer &answer, qint64 nowMs)
{
    db.run(Sql::keepReplay,
        { rowId(id), nowMs, answer.status, QString::fromLatin1(answer.mime),
            seal(id, answer.body) });
}

void drop(Database &db, const QList<QByteArray> &digests)
{
    // An empty list would otherwise open a transaction, which on SQLite takes the write lock for
    // nothing.
    if (digests.isEmpty())
        return;
    db.transaction([&] { // one commit for them all
        for (const QByteArray &digest : digests)
            db.run(Sql::dropReplay, { rowId(digest) });
    });
}

void prune(Database &db, const Times &t)
{
    // A short batch ends the loop: 1200 expired rows go as 500, 500, 200. Outside a transaction
    // each batch commits alone, so other writers get in between.
    while (db.run(Sql::pruneReplays, { t.nowMs - t.ttlMs, PruneBatch }).numRowsAffected()
        == PruneBatch) { }
}

} // namespace ReplayTable
