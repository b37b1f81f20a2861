#pragma once

// First answers of requests that write, shared between processes on one PostgreSQL.
namespace Sql {

// Takes the row when it is new, expired, answered with a passing failure or left pending by a
// first that never answered. Values: id, now, expiry cut-off, stuck cut-off.
inline constexpr char reserveReplay[]
    = "INSERT INTO replays (id, created_at) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET "
      "created_at = excluded.created_at, status = NULL, mime = '', answer = '' "
      "WHERE replays.created_at < ? OR replays.status = 429 OR replays.status >= 500 "
      "OR (replays.status IS NULL AND replays.created_at < ?) RETURNING 1";
inline constexpr char selectReplay[]
    = "SELECT status, mime, answer FROM replays WHERE id = ? AND created_at >= ?";
inline constexpr char storeReplay[]
    = "UPDATE replays SET status = ?, mime = ?, answer = ? WHERE id = ?";
inline constexpr char pruneReplays[] = "DELETE FROM replays WHERE created_at < ?";
inline constexpr char trimReplays[]
    = "DELETE FROM replays WHERE created_at <= (SELECT created_at FROM replays "
      "ORDER BY created_at DESC LIMIT 1 OFFSET ?)";

} // namespace Sql
