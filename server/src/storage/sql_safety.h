#pragma once

// Statements of blocks, reports and suspensions.
namespace Sql {

// Blocks
inline constexpr char insertBlock[]
    = "INSERT INTO blocks (blocker_id, blocked_id, created_at) VALUES (?, ?, ?) "
      "ON CONFLICT (blocker_id, blocked_id) DO NOTHING";
inline constexpr char deleteBlock[] = "DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?";
// (blocker, blocked): a row when the first blocks the second.
inline constexpr char blockBy[] = "SELECT 1 FROM blocks WHERE blocker_id = ? AND blocked_id = ?";
// (a, b, b, a): a row when either member blocks the other.
inline constexpr char blockBetween[]
    = "SELECT 1 FROM blocks WHERE (blocker_id = ? AND blocked_id = ?) "
      "OR (blocker_id = ? AND blocked_id = ?)";
// (m, m): everyone the member blocks or is blocked by.
inline constexpr char blockedAround[]
    = "SELECT blocked_id AS member_id FROM blocks WHERE blocker_id = ? "
      "UNION SELECT blocker_id FROM blocks WHERE blocked_id = ?";
inline constexpr char blockedBy[]
    = "SELECT b.blocked_id, m.pseudo, m.genre, p.id AS photo_id FROM blocks b "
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

// Reports: one a day per pair, with every distinct reason and comment as an entry.
// (reporter, reported, day)
inline constexpr char reportOfDay[]
    = "SELECT id FROM reports WHERE reporter_id = ? AND reported_id = ? AND day = ?";
// Same-day reports of one reporter wait for each other, so that no number is drawn in vain.
inline constexpr char lockReportsOf[] = "SELECT pg_advisory_xact_lock(30310, CAST(? AS INTEGER))";
inline constexpr char insertReport[]
    = "INSERT INTO reports (reporter_id, reported_id, reason, body, evidence, day, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)";
// (report, reason, body)
inline constexpr char sameReportEntry[]
    = "SELECT 1 FROM report_entries WHERE report_id = ? AND reason = ? AND body = ?";
inline constexpr char insertReportEntry[]
    = "INSERT INTO report_entries (report_id, reason, body, evidence, created_at) "
      "VALUES (?, ?, ?, ?, ?)";
inline constexpr char reportEntries[]
    = "SELECT reason, body, evidence, created_at FROM report_entries WHERE report_id = ? "
      "ORDER BY id";
inline constexpr char openReports[]
    = "SELECT r.id, a.pseudo AS reporter, b.pseudo AS reported, r.reason, r.created_at, "
      "(SELECT count(*) FROM report_entries e WHERE e.report_id = r.id) AS entries "
      "FROM reports r "
      "JOIN members a ON a.id = r.reporter_id JOIN members b ON b.id = r.reported_id "
      "WHERE r.status = 0 ORDER BY r.id";
inline constexpr char reportById[]
    = "SELECT r.id, a.pseudo AS reporter, b.pseudo AS reported, r.reason, r.body, r.evidence, "
      "r.created_at, r.status "
      "FROM reports r JOIN members a ON a.id = r.reporter_id "
      "JOIN members b ON b.id = r.reported_id WHERE r.id = ?";
inline constexpr char dismissReport[] = "UPDATE reports SET status = 1 WHERE id = ? AND status = 0";
inline constexpr char closeReportsOf[]
    = "UPDATE reports SET status = 2 WHERE reported_id = ? AND status = 0";

// Suspension
inline constexpr char suspendMember[] = "UPDATE members SET suspended = 1 WHERE id = ?";
inline constexpr char memberSuspended[] = "SELECT suspended FROM members WHERE id = ?";
inline constexpr char suspendedMembers[] = "SELECT id FROM members WHERE suspended = 1";
// The members list leaves out suspended members.
inline constexpr char listNotSuspended[]
    = " AND m.id NOT IN (SELECT id FROM members WHERE suspended = 1)";
inline constexpr char deleteSessionsOf[] = "DELETE FROM sessions WHERE member_id = ?";
inline constexpr char sessionsOf[] = "SELECT token_hash FROM sessions WHERE member_id = ?";

} // namespace Sql
