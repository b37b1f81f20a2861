#pragma once

// Statements of blocks, reports and suspensions.
namespace Sql {

// Blocks
inline constexpr char insertBlock[]
    = "INSERT INTO blocks (blocker_id, blocked_id, created_at) VALUES (?, ?, ?) "
      "ON CONFLICT (blocker_id, blocked_id) DO NOTHING";
inline constexpr char deleteBlock[] = "DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?";
// (a, b, b, a): a row when either member blocks the other.
inline constexpr char blockBetween[]
    = "SELECT 1 FROM blocks WHERE (blocker_id = ? AND blocked_id = ?) "
      "OR (blocker_id = ? AND blocked_id = ?)";
// (m, m): everyone the member blocks or is blocked by.
inline constexpr char blockedAround[] = "SELECT blocked_id FROM blocks WHERE blocker_id = ? "
                                        "UNION SELECT blocker_id FROM blocks WHERE blocked_id = ?";
inline constexpr char blockedBy[]
    = "SELECT b.blocked_id, m.pseudo, m.genre, p.id FROM blocks b "
      "JOIN members m ON m.id = b.blocked_id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' "
      "WHERE b.blocker_id = ? ORDER BY b.created_at DESC, b.blocked_id DESC LIMIT 500";
// Pending duo requests either way between (a, b, b, a).
inline constexpr char deletePendingDuosBetween[]
    = "DELETE FROM duos WHERE status = 0 AND ((requester_id = ? AND recipient_id = ?) "
      "OR (requester_id = ? AND recipient_id = ?))";
// Who-watches-whom rows either way between (a, b, b, a).
inline constexpr char deleteWatchesBetween[]
    = "DELETE FROM room_watch WHERE (watcher_id = ? AND watched_id = ?) "
      "OR (watcher_id = ? AND watched_id = ?)";
inline constexpr char anyBlockAround[] = "SELECT 1 FROM blocks WHERE blocker_id = ? UNION ALL "
                                         "SELECT 1 FROM blocks WHERE blocked_id = ? LIMIT 1";
// The members list leaves out, for (m, m), those the asker blocks or is blocked by.
inline constexpr char listNotBlocked[]
    = " AND m.id NOT IN (SELECT blocked_id FROM blocks WHERE blocker_id = ?)"
      " AND m.id NOT IN (SELECT blocker_id FROM blocks WHERE blocked_id = ?)";

// Evidence of a report: the last live rows and mails between (a, b, b, a).
inline constexpr char liveBetween[]
    = "SELECT sender_id, kind, body, created_at FROM live_messages "
      "WHERE (sender_id = ? AND recipient_id = ?) OR (sender_id = ? AND recipient_id = ?) "
      "ORDER BY id DESC LIMIT 20";
inline constexpr char mailsBetween[]
    = "SELECT sender_id, body, created_at FROM mails "
      "WHERE (sender_id = ? AND recipient_id = ?) OR (sender_id = ? AND recipient_id = ?) "
      "ORDER BY id DESC LIMIT 10";

// Reports
inline constexpr char insertReport[]
    = "INSERT INTO reports (reporter_id, reported_id, reason, body, evidence, day, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (reporter_id, reported_id, day) DO NOTHING";
inline constexpr char openReports[]
    = "SELECT r.id, a.pseudo, b.pseudo, r.reason, r.created_at FROM reports r "
      "JOIN members a ON a.id = r.reporter_id JOIN members b ON b.id = r.reported_id "
      "WHERE r.status = 0 ORDER BY r.id";
inline constexpr char reportById[]
    = "SELECT r.id, a.pseudo, b.pseudo, r.reason, r.body, r.evidence, r.created_at, r.status "
      "FROM reports r JOIN members a ON a.id = r.reporter_id "
      "JOIN members b ON b.id = r.reported_id WHERE r.id = ?";
inline constexpr char dismissReport[] = "UPDATE reports SET status = 1 WHERE id = ? AND status = 0";
inline constexpr char closeReportsOf[]
    = "UPDATE reports SET status = 2 WHERE reported_id = ? AND status = 0";

// Suspension
inline constexpr char suspendMember[] = "UPDATE members SET suspended = 1 WHERE id = ?";
inline constexpr char memberSuspended[] = "SELECT suspended FROM members WHERE id = ?";
inline constexpr char deleteSessionsOf[] = "DELETE FROM sessions WHERE member_id = ?";
inline constexpr char sessionsOf[] = "SELECT token_hash FROM sessions WHERE member_id = ?";

} // namespace Sql
