/*
 * Deletes an account in one database transaction and clears what lives outside the database only
 * once that has committed. The ids and keys needed afterwards are read first, because the
 * statements that follow delete the rows holding them; they travel in a Leftovers value to the
 * after-commit callback. Reports and the pseudonym's digest are kept with an end time, which prune
 * checks against the time it is given.
 */
#include "erasure.h"

#include "auth/tokens.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/services.h"
#include "domain/lobbyrows.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "photos/photostore.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_account.h"
#include "storage/sql_safety.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Erasure passes a stored key here and pseudoHeld a raw pseudonym, so the two digests match only
// while pseudoKey leaves its own output unchanged.
QString digestOf(const QString &pseudo)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(Members::pseudoKey(pseudo).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// The rows are read to the end and the query finished before returning, so a caller may run other
// statements while looping over the result, as erase does with the reports.
QList<qint64> ids(Database &db, const char *sql, const QVariantList &values, const QString &column)
{
    QList<qint64> out;
    QSqlQuery &rows = db.run(sql, values);
    while (rows.next())
        out.append(rows.value(column).toLongLong());
    rows.finish();
    return out;
}

// Gives one value per question mark: a statement with three placeholders gets the member's id
// three times. It suits only statements that bind nothing else and have no question mark in a
// literal.
QVariantList repeated(const char *sql, qint64 member)
{
    return QVariantList(qsizetype(QByteArrayView(sql).count('?')), member);
}

QString entriesOf(Database &db, qint64 report)
{
    QJsonArray entries;
    QSqlQuery &rows = db.run(Sql::reportEntries, { report });
    while (rows.next()) {
        entries.append(QJsonObject { { u"reason"_s, rows.value(u"reason"_s).toString() },
            { u"body"_s, rows.value(u"body"_s).toString() },
            { u"evidence"_s, rows.value(u"evidence"_s).toString() },
            { u"created_at"_s, rows.value(u"created_at"_s).toLongLong() } });
    }
    rows.finish();
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

/// What goes once the rows are gone: files, live state, kept answers.
struct Leftovers {
    QString pseudoKey;
    // The counterparts serve inside the transaction, to renew their polls; the other lists wait
    // for dropLeftovers.
    QList<qint64> counterparts, duos, photos;
    QList<QByteArray> sessions;
};

void dropLeftovers(Services &s, qint64 member, const Leftovers &left)
{
    for (const QByteArray &session : left.sessions)
        s.presence.revoke(session, Tokens::LifetimeSeconds);
    for (qint64 photo : left.photos)
        s.photos.remove(member, photo);
    s.presence.forget(member);
    // Sign-in records go by pseudonym key, not by member id, hence the key saved before the row
    // went.
    s.presence.forgetSignIns(left.pseudoKey);
    s.presence.forgetSignIns(u"mdp:"_s + left.pseudoKey); // password-reset requests
    s.room.leave(member);
    for (qint64 duo : left.duos) {
        s.room.duoEnded(duo);
        s.presence.forgetDuo(duo);
    }
    s.lobbyRows.forget(member);
}

} // namespace

void Erasure::erase(Services &s, qint64 member)
{
    Database &db = s.db;
    const qint64 now = s.clock.epochSeconds();
    Leftovers left;
    db.transaction([&] {
        QSqlQuery &row = db.run(Sql::memberPassHash, { member });
        if (row.next())
            left.pseudoKey = row.value(u"pseudo_key"_s).toString();
        row.finish();
        left.counterparts
            = ids(db, Sql::counterparts, repeated(Sql::counterparts, member), u"other"_s);
        left.duos = ids(db, Sql::duosOf, { member, member }, u"id"_s);
        left.photos = ids(db, Sql::photosOf, { member }, u"id"_s);
        QSqlQuery &sessions = db.run(Sql::sessionsOfMember, { member });
        while (sessions.next())
            left.sessions.append(sessions.value(u"token_hash"_s).toString().toLatin1());
        sessions.finish();
        // Widened before multiplying, as an int would overflow from 24,856 days on; 30 days give
        // 2,592,000 seconds.
        const qint64 keepUntil = now + qint64(s.config.reportRetentionDays) * 24 * 3600;
        for (qint64 report : ids(db, Sql::reportsAbout, { member }, u"id"_s))
            db.run(Sql::keepReportsAbout, { entriesOf(db, report), keepUntil, report });
        db.run(Sql::forgetKeptReporter, { member });
        for (const char *sql : Sql::eraseMember)
            db.run(sql, repeated(sql, member));
        db.run(Sql::holdPseudo, { digestOf(left.pseudoKey), now + HeldPseudoSeconds });
        prune(db, now);
        s.polls.changed(db, member);
        s.polls.changed(db, PollCache::Room);
        for (qint64 other : std::as_const(left.counterparts))
            s.polls.changed(db, other);
        // Files cannot be rolled back, so they go only after the commit. The callback holds its
        // own copy of the leftovers.
        db.afterCommit([&s, member, left] { dropLeftovers(s, member, left); });
    });
}

bool Erasure::pseudoHeld(Database &db, const QString &pseudo, qint64 now)
{
    return db.scalar(Sql::pseudoHeld, { digestOf(pseudo), now }).isValid();
}

void Erasure::prune(Database &db, qint64 now)
{
    db.run(Sql::dropKeptReports, { now });
    db.run(Sql::releasePseudos, { now });
}
