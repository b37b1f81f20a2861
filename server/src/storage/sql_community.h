/*
 * Turns room presence, camera watching, mail and profile interest into rows changed through
 * positional values. A member has one room row, a watcher one row per slot, and an owner and
 * visitor share one interests row, so repeated actions update or keep a row instead of adding one.
 * The mailbox reads append one common block filter, which hides mail without deleting it.
 */
#pragma once

// Statements of the chat room, the mailbox, crushes and visits.
namespace Sql {

// Chat room
inline constexpr char enterRoom[]
    = "INSERT INTO room_members (member_id, cam, entered_at) VALUES (?, '', ?) "
      "ON CONFLICT (member_id) DO NOTHING";
inline constexpr char leaveRoom[] = "DELETE FROM room_members WHERE member_id = ?";
// Leaving the room does not touch room_watch: this clears what the member watches, and
// clearWatchesOf clears who watches him.
inline constexpr char clearWatchesBy[] = "DELETE FROM room_watch WHERE watcher_id = ?";
inline constexpr char clearWatchesOf[] = "DELETE FROM room_watch WHERE watched_id = ?";
inline constexpr char setRoomCam[] = "UPDATE room_members SET cam = ? WHERE member_id = ?";
// Entry order, with the member number settling ties. Entering again keeps the first entered_at, so
// a repeat does not move the member down the list.
inline constexpr char roomMembers[]
    = "SELECT member_id FROM room_members ORDER BY entered_at, member_id LIMIT 500";
// No row means the member is not in the room; an empty cam is the value enterRoom starts with.
inline constexpr char roomCam[] = "SELECT cam FROM room_members WHERE member_id = ?";
inline constexpr char inRoom[] = "SELECT member_id FROM room_members WHERE member_id = ?";
inline constexpr char setWatch[]
    = "INSERT INTO room_watch (watcher_id, slot, watched_id) VALUES (?, ?, ?) "
      "ON CONFLICT (watcher_id, slot) DO UPDATE SET watched_id = excluded.watched_id";
// DISTINCT because one watcher may have the same member in several slots; the join drops watchers
// who are no longer in the room.
inline constexpr char watchersOf[]
    = "SELECT DISTINCT w.watcher_id FROM room_watch w "
      "JOIN room_members r ON r.member_id = w.watcher_id WHERE w.watched_id = ?";
inline constexpr char insertRoomMessage[]
    = "INSERT INTO room_messages (member_id, body, created_at) VALUES (?, ?, ?)";
// Newest first, so that the limit keeps the latest 50; showing them in writing order means
// reversing the rows.
inline constexpr char lastRoomMessages[] = "SELECT m.pseudo, r.body, r.member_id FROM "
                                           "room_messages r JOIN members m ON m.id = r.member_id "
                                           "ORDER BY r.id DESC LIMIT 50";

// Mailbox
inline constexpr char insertMail[]
    = "INSERT INTO mails (sender_id, recipient_id, body, created_at) VALUES (?, ?, ?, ?)";
// Mail across a block, either way, stays out of the mailbox while the block lasts.
#define VELUNOR_MAIL_NOT_BLOCKED                                                                   \
    " AND NOT EXISTS (SELECT 1 FROM blocks b WHERE (b.blocker_id = mails.recipient_id AND "        \
    "b.blocked_id = mails.sender_id) OR (b.blocker_id = mails.sender_id AND "                      \
    "b.blocked_id = mails.recipient_id))"
// The total is not capped while mailbox is: with 230 visible mails this gives 230 and the list
// 200.
inline constexpr char countMails[]
    = "SELECT count(*) FROM mails WHERE recipient_id = ?" VELUNOR_MAIL_NOT_BLOCKED;
inline constexpr char mailbox[]
    = "SELECT id, sender_id, is_read, created_at FROM mails WHERE recipient_id = "
      "?" VELUNOR_MAIL_NOT_BLOCKED " ORDER BY id DESC LIMIT 200";
inline constexpr char mailOfRecipient[] = "SELECT sender_id, body FROM mails WHERE id = ? AND "
                                          "recipient_id = ?" VELUNOR_MAIL_NOT_BLOCKED;
#undef VELUNOR_MAIL_NOT_BLOCKED
// Matches the id alone; mailOfRecipient is the lookup that checks the recipient and the block.
inline constexpr char markMailRead[] = "UPDATE mails SET is_read = 1 WHERE id = ?";
inline constexpr char deleteMail[] = "DELETE FROM mails WHERE id = ? AND recipient_id = ?";
inline constexpr char lastMailRead[]
    = "SELECT is_read FROM mails WHERE sender_id = ? AND recipient_id = ? "
      "ORDER BY id DESC LIMIT 1";

// Crushes and visits
inline constexpr char recordVisit[]
    = "INSERT INTO interests (owner_id, visitor_id, crush, seen_at, hidden) VALUES (?, ?, 0, ?, 0) "
      "ON CONFLICT (owner_id, visitor_id) DO UPDATE SET seen_at = excluded.seen_at, hidden = 0";
inline constexpr char crushSent[]
    = "SELECT crush FROM interests WHERE owner_id = ? AND visitor_id = ?";
// The crush lasts: a later recordVisit renews seen_at but leaves crush at 1.
inline constexpr char recordCrush[]
    = "INSERT INTO interests (owner_id, visitor_id, crush, seen_at, hidden) VALUES (?, ?, 1, ?, 0) "
      "ON CONFLICT (owner_id, visitor_id) DO UPDATE SET crush = 1, seen_at = excluded.seen_at, "
      "hidden = 0";
inline constexpr char interestsOf[]
    = "SELECT visitor_id, seen_at FROM interests WHERE owner_id = ? AND hidden = 0 "
      "ORDER BY seen_at DESC LIMIT 200";
// The row stays, so its crush is kept, and the next visit or crush sets hidden back to 0 and shows
// it again.
inline constexpr char hideInterest[]
    = "UPDATE interests SET hidden = 1 WHERE owner_id = ? AND visitor_id = ?";

} // namespace Sql
