/*
 * Moves live messages and duos through their states by bound, positional values. A message starts
 * unlisted, is marked once its recipient's list has been served, and is finally deleted. A duo
 * request is inserted as pending, then either deleted or started, and a started duo is ended by
 * status so that its row and lines remain.
 */
#pragma once

// Statements of the live messages and of duos.
namespace Sql {

// Live messages; kind 0 text, 1 "ignored" notice, 2 "refused duo" notice.
inline constexpr char insertLive[]
    = "INSERT INTO live_messages (sender_id, recipient_id, kind, body, created_at) "
      "VALUES (?, ?, ?, ?, ?)";
inline constexpr char liveForRecipient[]
    = "SELECT id, sender_id, kind, body FROM live_messages WHERE recipient_id = ? "
      "ORDER BY id DESC LIMIT 200";
// Covers every unlisted row of the recipient, including those past the 200 that liveForRecipient
// returns. The listed = 0 test spares rows already marked from being written again.
inline constexpr char markLiveListed[]
    = "UPDATE live_messages SET listed = 1 WHERE recipient_id = ? AND listed = 0";
// The lobby's count, polled by every member: live rows and pending duo requests at once. Rows
// across a block are not counted (pending requests across one are deleted by the block).
inline constexpr char countLobbyRows[]
    = "SELECT (SELECT count(*) FROM live_messages l WHERE l.recipient_id = ? AND NOT EXISTS "
      "(SELECT 1 FROM blocks b WHERE (b.blocker_id = l.recipient_id AND b.blocked_id = "
      "l.sender_id) "
      "OR (b.blocker_id = l.sender_id AND b.blocked_id = l.recipient_id))) "
      "+ (SELECT count(*) FROM duos WHERE recipient_id = ? AND status = 0)";
// Notices are skipped, so a later row of kind 1 or 2 does not hide the state of the last text. No
// row means no text is left between the two.
inline constexpr char lastTextListed[]
    = "SELECT listed FROM live_messages WHERE sender_id = ? AND recipient_id = ? AND kind = 0 "
      "ORDER BY id DESC LIMIT 1";
inline constexpr char liveOfRecipient[]
    = "SELECT sender_id, kind FROM live_messages WHERE id = ? AND recipient_id = ?";
// Takes the id alone; liveOfRecipient confirms beforehand that the row belongs to the recipient.
inline constexpr char deleteLive[] = "DELETE FROM live_messages WHERE id = ?";

// Duos; status 0 pending request, 1 duo in progress, 2 ended.
inline constexpr char pendingDuoTo[]
    = "SELECT id FROM duos WHERE requester_id = ? AND recipient_id = ? AND status = 0";
inline constexpr char countPendingDuos[]
    = "SELECT count(*) FROM duos WHERE requester_id = ? AND status = 0";
inline constexpr char insertDuo[]
    = "INSERT INTO duos (requester_id, recipient_id, status, created_at) VALUES (?, ?, 0, ?)";
inline constexpr char pendingDuosOfRequester[]
    = "SELECT recipient_id FROM duos WHERE requester_id = ? AND status = 0 ORDER BY id LIMIT 3";
inline constexpr char deletePendingDuoTo[]
    = "DELETE FROM duos WHERE requester_id = ? AND recipient_id = ? AND status = 0";
inline constexpr char pendingDuosForRecipient[]
    = "SELECT requester_id FROM duos WHERE recipient_id = ? AND status = 0 ORDER BY id DESC";
inline constexpr char countDuosInProgress[] = "SELECT count(*) FROM duos WHERE status = 1";
// Does not test the status, so the id has to come from a pending request, as pendingDuoTo gives
// it.
inline constexpr char startDuo[] = "UPDATE duos SET status = 1, started_at = ? WHERE id = ?";
// The member is bound twice, once for each role he may have. The final ORDER BY sorts both halves
// together, newest duo first.
inline constexpr char activeDuoOf[] = "SELECT id, requester_id, recipient_id, joined FROM duos "
                                      "WHERE status = 1 AND requester_id = ? "
                                      "UNION ALL "
                                      "SELECT id, requester_id, recipient_id, joined FROM duos "
                                      "WHERE status = 1 AND recipient_id = ? "
                                      "ORDER BY id DESC";
inline constexpr char endDuo[] = "UPDATE duos SET status = 2 WHERE id = ?";
// The joined = 0 test makes the first call change one row and later calls none, so the affected
// count tells a first join from a repeat.
inline constexpr char markDuoJoined[] = "UPDATE duos SET joined = 1 WHERE id = ? AND joined = 0";
inline constexpr char insertDuoLine[]
    = "INSERT INTO duo_lines (duo_id, body, created_at) VALUES (?, ?, ?)";
// Newest first to keep the latest 200; reading the conversation in order means reversing the rows.
inline constexpr char duoLines[]
    = "SELECT body FROM duo_lines WHERE duo_id = ? ORDER BY id DESC LIMIT 200";

} // namespace Sql
