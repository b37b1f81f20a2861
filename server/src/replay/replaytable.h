#pragma once

#include "replayanswer.h"

class Database;

/// The shared table of first answers (PostgreSQL, several processes). A unique row per request
/// is the reservation: the process that inserts it runs the request, the others read its answer.
namespace ReplayTable {

struct Times {
    qint64 nowMs;
    qint64 ttlMs;
    qint64 stuckMs;
};

/// True when this process now holds the request and must run it.
bool reserve(Database &db, const ReplayId &id, const Times &times);
enum class State { Missing, Pending, Answered };
State lookup(Database &db, const ReplayId &id, const Times &times, ReplayAnswer *answer);
void store(Database &db, const ReplayId &id, const ReplayAnswer &answer);
/// Drops expired rows, then the oldest beyond `maxRows`.
void prune(Database &db, const Times &times, qsizetype maxRows);

} // namespace ReplayTable
