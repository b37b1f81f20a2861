#pragma once

#include "replayanswer.h"

class Database;

/// The table of first answers. On PostgreSQL (several processes) a unique row per request is the
/// reservation: the process that inserts it runs the request, the others read its answer. On
/// SQLite (one process) a row is written with its answer only, so that answers outlive the
/// process.
namespace ReplayTable {

struct Times {
    qint64 nowMs;
    qint64 ttlMs;
    qint64 stuckMs;
    qint32 owner = 0; ///< this process's advisory lock key, held while it lives
};

/// Class of the advisory locks that say a reserving process is alive.
inline constexpr qint32 OwnerLockClass = 30309;

/// True when this process now holds the request and must run it: the row is new, expired,
/// failed, or pending under an owner that is gone (its lock released with its connection).
bool reserve(Database &db, const ReplayId &id, const Times &times);
enum class State { Missing, Pending, Answered };
State lookup(Database &db, const ReplayId &id, const Times &times, ReplayAnswer *answer);
void store(Database &db, const ReplayId &id, const ReplayAnswer &answer);
/// Writes the row and its answer at once (nothing reserved it).
void keep(Database &db, const ReplayId &id, const ReplayAnswer &answer, qint64 nowMs);
/// Deletes the rows of these digests.
void drop(Database &db, const QList<QByteArray> &digests);
/// Takes this process's owner lock on `db`'s session, for the session's life; false when
/// another session holds that key.
bool holdOwner(Database &db, qint32 owner);
/// Deletes expired rows.
void prune(Database &db, const Times &times);

} // namespace ReplayTable
