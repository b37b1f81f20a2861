#pragma once

// First answers of requests that write: kept across restarts, and shared between processes on
// one PostgreSQL.
namespace Sql {

// Takes the row when it is new, expired, answered with a passing failure, or left pending by a
// first that never answered or whose process is gone (its owner lock no longer held). Values:
// id, now, owner, expiry cut-off, stuck cut-off, owner lock class.
inline constexpr char reserveReplay[]
    = "INSERT INTO replays (id, created_at, owner) VALUES (?, ?, ?) ON CONFLICT (id) DO UPDATE "
      "SET created_at = excluded.created_at, owner = excluded.owner, status = NULL, mime = '', "
      "answer = '' WHERE replays.created_at < ? OR replays.status = 429 OR replays.status >= 500 "
      "OR (replays.status IS NULL AND (replays.created_at < ? OR NOT EXISTS (SELECT 1 FROM "
      "pg_locks l WHERE l.locktype = 'advisory' AND l.classid = ?::oid AND "
      "l.objid = replays.owner::oid AND l.objsubid = 2 AND l.granted))) RETURNING 1";
// A session-level lock that lives as long as the process's connection.
inline constexpr char holdReplayOwner[] = "SELECT pg_try_advisory_lock(?, ?)";
// How many server processes hold an owner lock (of that class) on this database.
inline constexpr char replayOwnersHere[]
    = "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = ?::oid AND "
      "objsubid = 2 AND granted AND database = "
      "(SELECT oid FROM pg_database WHERE datname = current_database())";
inline constexpr char selectReplay[]
    = "SELECT status, mime, answer FROM replays WHERE id = ? AND created_at >= ?";
inline constexpr char storeReplay[]
    = "UPDATE replays SET status = ?, mime = ?, answer = ? WHERE id = ?";
// One process alone on its database (SQLite) reserves nothing: it keeps the answer in the
// write's own transaction. Values: id, now, status, mime, sealed answer.
inline constexpr char keepReplay[]
    = "INSERT INTO replays (id, created_at, owner, status, mime, answer) VALUES (?, ?, 0, ?, ?, ?) "
      "ON CONFLICT (id) DO UPDATE SET created_at = excluded.created_at, owner = 0, "
      "status = excluded.status, mime = excluded.mime, answer = excluded.answer";
inline constexpr char dropReplay[] = "DELETE FROM replays WHERE id = ?";
// Expired rows, a batch at a time, so that no purge holds the writers up for long.
inline constexpr char pruneReplays[]
    = "DELETE FROM replays WHERE id IN (SELECT id FROM replays WHERE created_at < ? LIMIT ?)";

} // namespace Sql
